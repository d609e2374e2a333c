/*
 * Hands the command line to run_app and returns its result as exit status.
 */
#include "app.hpp"

int main(int argc, char** argv) {
    return sorvane::shell::run_app(argc, argv);
}
