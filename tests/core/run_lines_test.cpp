/*
 * Runs small shell scripts through `run_lines` and checks the lines or the error text that come
 * back. Splitting is tested alone first, then how arguments, PATH, input, both output streams and
 * the environment reach the child. The result is either the lines of standard output or one error
 * text, so the tests check `ok()` before they read either side.
 */
#include "platform/run_lines.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "support/environment.hpp"
#include "support/fake_program.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using platform::run_lines;
using platform::split_output_lines;
using testing::ScopedEnvironment;
using testing::TempDir;
using testing::write_script;

using Lines = std::vector<std::string>;

TEST(RunLines, SplitsOutputIntoLines) {
    // A carriage return alone does not end a line, as the last case shows; only a line feed does.
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},              // a last line without a line feed counts
        {"a\r\nb\r\r\n", {"a", "b\r"}},    // one carriage return before a line feed goes
        {"\n\na\n\n", {"", "", "a", ""}},  // empty lines stay
        {"a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_output_lines(c.text), c.lines) << c.text;
}

TEST(RunLines, PassesArgumentsAsTheyAreWithoutAShell) {
    TempDir dir;
    // Prints each argument on a line of its own, so the lines that come back must equal the
    // arguments sent.
    const std::string echo = write_script(dir / "echo-args", "printf '%s\\n' \"$@\"\n");
    // A shell would expand, split or run most of these. The substitution would also leave a file
    // behind, which the last check looks for.
    const Lines arguments = {"-rf", "$(touch " + (dir / "pwned") + ")", "a b", "*", "`id`", "x;y",
                             "--"};
    auto lines = run_lines(echo, arguments);
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(*lines, arguments);
    EXPECT_FALSE(std::ifstream(dir / "pwned").good());
}

TEST(RunLines, FindsTheProgramOnPath) {
    TempDir dir;
    write_script(dir / "sv-fake-tool", "echo found\n");
    // The script's folder comes first, and the system folders stay so that ordinary tools can
    // still be found.
    ScopedEnvironment path("PATH", dir.path() + ":/usr/bin:/bin");
    auto lines = run_lines("sv-fake-tool", {});
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(*lines, Lines{"found"});
}

TEST(RunLines, ReadsBothStreamsWhateverTheOrder) {
    TempDir dir;
    // Far more than a pipe holds goes to standard error before anything reaches standard output:
    // reading one stream to its end before the other would never finish.
    const std::string noisy = write_script(dir / "noisy",
                                           "yes e | head -n 200000 >&2\n"
                                           "yes o | head -n 200000\n"
                                           "yes e | head -n 200000 >&2\n");
    auto lines = run_lines(noisy, {});
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(*lines, Lines(200000, "o"));
}

TEST(RunLines, GivesTheProgramNoInput) {
    TempDir dir;
    // `cat` returns only when its input ends, so an inherited terminal would hang here. The two
    // links then name the standard input of `readlink` itself and of the shell running the script.
    const std::string reader =
        write_script(dir / "reader", "cat\nreadlink /proc/self/fd/0\nreadlink /proc/$$/fd/0\n");
    auto lines = run_lines(reader, {});
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(*lines, (Lines{"/dev/null", "/dev/null"}));
}

TEST(RunLines, ChoosesBetweenOutputAndErrorByExitAndErrorText) {
    TempDir dir;
    // A run fails only if it ends badly and also leaves error text; either one alone still gives
    // the output. The error is trimmed, including the em spaces written as \342\200\203, and bytes
    // that are not UTF-8 become U+FFFD in output and error alike. Death by a signal counts as a
    // bad end.
    const struct {
        const char* body;
        bool ok;
        Lines lines;
        const char* error;
    } cases[] = {
        {"echo out; printf ' \\t oops: no database \\n\\n' >&2; exit 1",
         false,
         {},
         "oops: no database"},
        {"echo out; printf 'bad \\377 byte\\n' >&2; exit 2", false, {}, "bad \xEF\xBF\xBD byte"},
        {"echo out; printf '\\342\\200\\203late\\342\\200\\203' >&2; exit 1", false, {}, "late"},
        {"echo out; exit 1", true, {"out"}, ""},  // non-zero without error text: the output
        {"echo out; echo warning >&2; exit 0", true, {"out"}, ""},
        {"printf 'caf\\351\\n'", true, {"caf\xEF\xBF\xBD"}, ""},
        {"echo out; echo dying >&2; kill -9 $$", false, {}, "dying"},
    };
    for (const auto& c : cases) {
        const std::string program = write_script(dir / "case", c.body);
        auto lines = run_lines(program, {});
        // Must stop the test on a mismatch, because the branches below read the value or the error
        // that this outcome promises.
        ASSERT_EQ(lines.ok(), c.ok) << c.body;
        if (c.ok) {
            EXPECT_EQ(*lines, c.lines) << c.body;
        } else {
            EXPECT_EQ(lines.error(), c.error) << c.body;
        }
    }
}

TEST(RunLines, FailsWithTheSystemsTextWhenTheProgramCannotStart) {
    TempDir dir;
    // Written without execute permission, unlike the scripts from `write_script`, so starting it
    // is refused.
    testing::write_file(dir / "not-executable", "#!/bin/sh\necho hi\n");
    // With only this folder on PATH, the bare name in the second case cannot be found elsewhere on
    // the machine.
    ScopedEnvironment path("PATH", dir.path());
    const struct {
        std::string program;
        const char* error;
    } cases[] = {
        {dir / "missing", "No such file or directory"},
        {"sv-no-such-program", "No such file or directory"},
        {dir / "not-executable", "Permission denied"},
    };
    for (const auto& c : cases) {
        auto lines = run_lines(c.program, {"x"});
        ASSERT_FALSE(lines.ok()) << c.program;
        // The error is the system's message alone, without the program's name.
        EXPECT_EQ(lines.error(), c.error) << c.program;
    }
}

TEST(RunLines, HidesTheNamedVariables) {
    TempDir dir;
    // `${NAME-unset}` prints "unset" only for a variable that does not exist; one merely emptied
    // would give an empty line and fail the test.
    const std::string show = write_script(
        dir / "show", "echo \"${LOCATE_PATH-unset}\"\necho \"${LOCATE_PATH_X-unset}\"\n");
    ScopedEnvironment locate_path("LOCATE_PATH", "/some/db");
    ScopedEnvironment similar("LOCATE_PATH_X", "kept");
    // Names are compared whole: LOCATE_PATH_X stays although it begins with the hidden name.
    auto hidden = run_lines(show, {}, {"LOCATE_PATH"});
    ASSERT_TRUE(hidden.ok()) << hidden.error();
    EXPECT_EQ(*hidden, (Lines{"unset", "kept"}));
    // The variable is back in the next run, so hiding it affects one child and not the test's own
    // environment.
    auto seen = run_lines(show, {});
    ASSERT_TRUE(seen.ok()) << seen.error();
    EXPECT_EQ(*seen, (Lines{"/some/db", "kept"}));
}

}  // namespace
}  // namespace sorvane
