/*
 * Starts the core host through a shell with different arguments and one request on its standard
 * input, then compares everything it prints and its exit status. `run_host` does the work for both
 * tests. An argument that is acted on leaves the request unanswered; with any other tested
 * argument the request gets its usual answer.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/fixture.hpp"

namespace sorvane {
namespace {

struct HostRun {
    std::string output;
    // Stays -1 when the pipe could not be opened.
    int status = -1;
};

// The core host run through the shell with `arguments`, and `line` on standard input.
HostRun run_host(const std::string& arguments, const std::string& line) {
    testing::TempDir home;
    // `line` and the paths go inside single quotes, so they must not contain one. HOME is set for
    // the host only, not for `printf`.
    const std::string command = "printf '%s\\n' '" + line + "' | HOME='" + home.path() + "' '" +
                                SORVANE_CORE_HOST + "' " + arguments;
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    // A shell pipeline ends with the status of its last command, here the host.
    run.status = pclose(pipe);
    return run;
}

TEST(HostArguments, HelpAndVersionPrintAndEndWithoutReadingInput) {
    const std::string request = R"({"id":1,"cmd":"cleanup_progress"})";
    HostRun version = run_host("--version", request);
    // An exact match, so an answer to the waiting request would fail it.
    EXPECT_EQ(version.output, std::string("Sorvane ") + SORVANE_VERSION + "\n");
    EXPECT_TRUE(WIFEXITED(version.status) && WEXITSTATUS(version.status) == 0);

    HostRun help = run_host("--help", request);
    EXPECT_TRUE(help.output.starts_with("Usage: sorvane-core [--help | --version]\n"))
        << help.output;
    EXPECT_NE(help.output.find("man sorvane-core"), std::string::npos);
    EXPECT_TRUE(WIFEXITED(help.status) && WEXITSTATUS(help.status) == 0);
}

TEST(HostArguments, OtherArgumentsLeaveTheProtocolAsItIs) {
    const std::string request = R"({"id":1,"cmd":"cleanup_progress"})";
    const std::string answer = R"({"id":1,"ok":{"phase":0,"files":0,"compared":0,"to_compare":0}})"
                               "\n";
    // "version" without dashes and "-v" look close to the real option but must not trigger it.
    for (const char* arguments : {"", "--automation", "-v", "version"}) {
        HostRun run = run_host(arguments, request);
        EXPECT_EQ(run.output, answer) << arguments;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << arguments;
    }
}

}  // namespace
}  // namespace sorvane
