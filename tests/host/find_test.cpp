/*
 * Runs the host program's find command as a separate process in a prepared home and checks what it
 * prints and how it exits. Each test builds its own SearchHome, passes arguments through find(),
 * and cuts the output into records with split(). Across the tests the exit status is 0 when
 * something was printed, 1 when nothing matched and 2 for bad usage. Hits and help belong on
 * standard output, problems on standard error, so a pipeline can read the hits undisturbed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "support/command_run.hpp"
#include "support/search_home.hpp"

namespace sorvane {
namespace {

using testing::CommandRun;
using testing::SearchHome;
using Lines = std::vector<std::string>;

CommandRun find(const SearchHome& home, std::vector<std::string> arguments) {
    // `arguments` is a copy, so putting the program and its subcommand in front leaves the
    // caller's table as it was.
    arguments.insert(arguments.begin(), {SORVANE_CORE_HOST, "find"});
    return testing::run_program(arguments, home.environment());
}

// Every record has to end with `end`, the last one included. "a\nb\n" gives a and b and leaves
// start at 4, the size of the text; "a\nb" gives only a and fails the check with start at 2 of 3.
// Empty text gives no records and passes.
Lines split(const std::string& text, char end) {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(end, start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "the last record is not ended by its separator";
    return lines;
}

TEST(Find, EachSourcePrintsItsHitsBestFirstOnePerLine) {
    SearchHome home;
    const std::string program_line =
        home.program_word + " (pid " + std::to_string(home.probe.pid()) + ")";
    struct Case {
        std::vector<std::string> arguments;
        Lines expected;
    };
    // The expected lines are in printed order, so these rows check ranking as well as matching.
    // Options are tried both as two arguments and joined by an equals sign.
    const std::vector<Case> cases = {
        // Names that start with the word first, the shallower one before the deeper one; then
        // the folder that only holds it.
        {{"--source", "files", "budget"}, {home.spreadsheet, home.deep, home.folder}},
        {{"--source=files", "BUDGET", "2026"}, {home.spreadsheet}},
        {{"--source", "history", "budget"}, {home.page}},
        {{"--source", "processes", home.program_word}, {program_line}},
        {{"--source", "proc", home.program_word}, {program_line}},
        // A Trash item is printed where the deleted file now is.
        {{"--source", "bin", "budget"}, {home.trashed()}},
        {{"--source", "bin"}, {home.trashed()}},
        {{"--source", "files,bin", "--limit", "2", "budget"}, {home.spreadsheet, home.deep}},
        {{"--limit=1", "--source", "files", "budget"}, {home.spreadsheet}},
        {{"--source", "files", "--", "-budget"}, {}},
    };
    for (const auto& [arguments, expected] : cases) {
        CommandRun run = find(home, arguments);
        const std::string shown = ::testing::PrintToString(arguments);
        EXPECT_EQ(split(run.out, '\n'), expected) << shown;
        // In the last row -budget follows --, so it is a word that matches nothing: status 1,
        // where an unknown option would give 2.
        EXPECT_EQ(run.status, expected.empty() ? 1 : 0) << shown;
        EXPECT_EQ(run.err, "") << shown;
    }
}

TEST(Find, WithoutSourcesItSearchesWhatTheWindowSearchesAndLeavesTheTrashAlone) {
    SearchHome home;
    CommandRun run = find(home, {"budget"});
    EXPECT_EQ(run.status, 0);
    Lines lines = split(run.out, '\n');
    // Only presence is checked, so the order of the lines and further hits do not matter here.
    for (const auto& wanted : {home.spreadsheet, home.folder, home.deep, home.page})
        EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), home.trashed()), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), home.song), lines.end());
}

TEST(Find, JsonPrintsOneHitRecordPerLine) {
    SearchHome home;
    CommandRun run = find(home, {"--json", "--source", "files,history,bin", "budget"});
    ASSERT_EQ(run.status, 0);
    // Pairs of source and path. The source called bin on the command line is named trash in the
    // records.
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& line : split(run.out, '\n')) {
        Json hit = Json::parse(line);
        seen.emplace_back(hit["s"], hit["p"]);
        if (hit["s"] == "history") {
            EXPECT_EQ(hit["url"], home.page);
        }
        if (hit["s"] == "trash") {
            EXPECT_EQ(hit["id"], home.trashed());
        }
    }
    // Three files, one web page and one Trash item match budget.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::pair<std::string, std::string>("files", home.spreadsheet)),
              seen.end());
    // For a Trash item, p is the place the file was deleted from, while id, checked above, is
    // where it lies now.
    EXPECT_NE(std::find(seen.begin(), seen.end(),
                        std::pair<std::string, std::string>(
                            "trash", home.home + "/Documents/budget-draft.ods")),
              seen.end());
}

TEST(Find, NulSeparatedOutputHoldsOnlyFilesForAPipeline) {
    SearchHome home;
    // A Latin-1 name beside a name that really holds U+FFFD, which shows as the same text, and a
    // Latin-1 Trash item: each is printed as its exact bytes.
    const std::string latin =
        home.dir.file("home/Notes/caf\xE9-quillwort.txt", "cafe in Latin-1\n");
    // EF BF BD is the UTF-8 form of U+FFFD, while E9 alone, as in the name above, is not valid
    // UTF-8. Output that replaced bad bytes would print both names alike, and the first could no
    // longer be opened.
    const std::string look_alike =
        home.dir.file("home/Notes/caf\xEF\xBF\xBD-quillwort.txt", "a real U+FFFD\n");
    // The info text writes the byte FF as %FF, while the stored file carries the byte itself.
    testing::put_trash_item(
        home.trash, "dup\xFF-quillwort.txt",
        testing::info_text(home.home + "/Notes/dup%FF-quillwort.txt", "2026-10-01T10:00:00"),
        "dup in the Trash\n");
    // The expected output is the file's present place below files, not the path in its info text.
    const std::string trashed_latin = home.trash + "/files/dup\xFF-quillwort.txt";
    struct Case {
        std::vector<std::string> arguments;
        Lines expected;  // in any order
    };
    const std::vector<Case> cases = {
        {{"-0", "--source", "files,history,processes,bin", "budget"},
         {home.spreadsheet, home.folder, home.deep, home.trashed()}},
        // Only a web page matches: nothing to print, so nothing was found.
        {{"-0", "--source", "history", "planner"}, {}},
        {{"-0", "--source", "files", "quillwort"}, {latin, look_alike}},
        {{"-0", "--source", "bin", "quillwort"}, {trashed_latin}},
    };
    // Both lists are sorted before comparing, so these rows check which paths are printed and not
    // their order. `wanted` is const, hence the copy.
    for (const auto& [arguments, wanted] : cases) {
        CommandRun run = find(home, arguments);
        const std::string shown = ::testing::PrintToString(arguments);
        Lines paths = split(run.out, '\0');
        Lines expected = wanted;
        std::sort(paths.begin(), paths.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(paths, expected) << shown;
        // The history row exits with 1 although a page matches: with -0 only files count, and a
        // web page has no path to print.
        EXPECT_EQ(run.status, expected.empty() ? 1 : 0) << shown;
    }

    // A pipeline acts on the files the search named: each one's own content comes out.
    CommandRun piped = testing::run_program(
        {"/bin/sh", "-c",
         "\"$0\" find -0 --source files,bin quillwort | /usr/bin/xargs -0 /bin/cat",
         SORVANE_CORE_HOST},
        home.environment());
    // A pipeline's status is that of its last command, so this is the status of xargs and, through
    // it, of cat; a name that did not open would make it nonzero.
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Each file ends with a newline, so the joined output splits into one line for each file.
    Lines contents = split(piped.out, '\n');
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (Lines{"a real U+FFFD", "cafe in Latin-1", "dup in the Trash"}));
}

TEST(Find, BadUsageExitsTwoWithTheUsageAndSearchesNothing) {
    SearchHome home;
    // Each row pairs arguments with the problem they should be told about. The last one has no
    // word and fails because files is among the sources; bin alone may go without one, as the
    // first test shows.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate", "budget"}, "unknown option --frobnicate"},
        {{"--source", "files,tabs", "budget"}, "unknown source \"tabs\""},
        {{"--source", "", "budget"}, "unknown source \"\""},
        {{"budget", "--source"}, "--source needs a list of sources"},
        {{"--limit", "ten", "budget"}, "--limit needs a whole number"},
        {{"--limit", "-1", "budget"}, "--limit needs a whole number"},
        {{"budget", "--limit"}, "--limit needs a whole number"},
        {{}, "give at least one word to look for"},
        {{"--source", "files,bin"}, "give at least one word to look for"},
    };
    for (const auto& [arguments, problem] : cases) {
        CommandRun run = find(home, arguments);
        EXPECT_EQ(run.status, 2) << problem;
        EXPECT_EQ(run.out, "") << problem;
        // The newline is part of the expected start, so the problem must fill the first line
        // exactly, with the usage text somewhere after it.
        EXPECT_TRUE(run.err.starts_with("sorvane-core find: " + problem + "\n")) << run.err;
        EXPECT_NE(run.err.find("Usage: sorvane-core find"), std::string::npos) << problem;
    }
}

TEST(Find, HelpIsPrintedOnStandardOutput) {
    SearchHome home;
    // The second form shows that --help wins even after a search word: it prints the usage and
    // does not search.
    for (const auto& arguments : {std::vector<std::string>{"--help"}, {"budget", "--help"}}) {
        CommandRun run = find(home, arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with("Usage: sorvane-core find")) << run.out;
        for (const char* option : {"--source", "--limit", "--json", "-0"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    // The host's general help has to mention find too, or a reader of it would not learn that the
    // subcommand exists.
    CommandRun host_help = testing::run_program({SORVANE_CORE_HOST, "--help"});
    EXPECT_NE(host_help.out.find("sorvane-core find"), std::string::npos);
}

TEST(Find, AFailingSourceIsNamedOnStandardErrorAndTheOthersStillAnswer) {
    SearchHome home;
    // Plain text in place of a SQLite database makes the history source fail while the files
    // source is untouched.
    testing::write_file(home.dir / "home/.config/google-chrome/Default/History", "not a database");
    CommandRun run = find(home, {"--source", "files,history", "budget"});
    // A failed source alone does not change the status: the files still gave hits, so it stays 0
    // and the failure shows only on standard error.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(split(run.out, '\n'), (Lines{home.spreadsheet, home.deep, home.folder}));
    EXPECT_TRUE(run.err.starts_with("sorvane-core find: history: ")) << run.err;
}

}  // namespace
}  // namespace sorvane
