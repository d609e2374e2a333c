/*
 * Passes the arguments on and exits with run_app's result.
 */
#include "app.hpp"

int main(int argc, char** argv) {
    return sorvane::app::run_app(argc, argv);
}
