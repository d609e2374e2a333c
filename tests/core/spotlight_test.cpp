/*
 * Runs the Spotlight search against a fake mdfind script in a temporary folder, so no real index
 * is needed. The script writes its arguments to a file, one per line, and the tests compare that
 * file with the expected command line and the returned paths with the printed ones. Two tests
 * change the setup, one to a script that fails and one to a PATH without mdfind, to check the
 * error texts.
 */
#include "sources/files/index/spotlight.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/environment.hpp"
#include "support/fake_program.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::read_whole_file;
using testing::ScopedEnvironment;
using testing::TempDir;
using testing::write_script;

using Paths = std::vector<std::string>;

// A fake mdfind on PATH that records its arguments and answers two paths.
class SpotlightTest : public ::testing::Test {
  protected:
    // dir is declared before path_, so it exists when the PATH value is built from it and outlives
    // the changed environment.
    SpotlightTest() : path_("PATH", dir / "bin") {
        testing::make_folders(dir / "bin");
        // The first path ends in CR LF and the second contains a space, so the expected result
        // shows that line endings are stripped and names are not split at spaces.
        write_script(dir / "bin/mdfind", "printf '%s\\n' \"$@\" > '" + (dir / "args") +
                                             "'\nprintf '/Users/me/report.txt\\r\\n/Users/me/"
                                             "q3 report.pdf\\n'\n");
    }
    TempDir dir;

  private:
    ScopedEnvironment path_;
};

TEST_F(SpotlightTest, SearchesNamesForTheFirstToken) {
    auto paths = spotlight_search(Tokens({"report", "q3"}));
    ASSERT_TRUE(paths.ok()) << paths.error();
    EXPECT_EQ(*paths, (Paths{"/Users/me/report.txt", "/Users/me/q3 report.pdf"}));
    // The second token reaches neither the command line nor the result: report.txt came back above
    // without q3 in its name.
    EXPECT_EQ(read_whole_file(dir / "args"), "-name\nreport\n");
}

TEST_F(SpotlightTest, SearchesOnlyInThePlace) {
    const std::string place = "/Users/me/-rf folder";
    auto paths = spotlight_search(Tokens({"-name"}), &place);
    ASSERT_TRUE(paths.ok()) << paths.error();
    // The first -name is the option and the second is the search word. The place arrives as one
    // argument despite its space.
    EXPECT_EQ(read_whole_file(dir / "args"), "-onlyin\n/Users/me/-rf folder\n-name\n-name\n");
}

TEST_F(SpotlightTest, FailsWithWhatMdfindSays) {
    write_script(dir / "bin/mdfind", "echo 'mdfind: Spotlight is disabled ' >&2\nexit 1\n");
    auto paths = spotlight_search(Tokens({"report"}));
    ASSERT_FALSE(paths.ok());
    EXPECT_EQ(paths.error(), "mdfind: Spotlight is disabled");
}

TEST_F(SpotlightTest, FailsWithTheSystemsTextWithoutMdfind) {
    ScopedEnvironment empty_path("PATH", dir / "nothing-here");
    auto paths = spotlight_search(Tokens({"report"}));
    ASSERT_FALSE(paths.ok());
    EXPECT_EQ(paths.error(), "No such file or directory");
}

TEST_F(SpotlightTest, NoTokensRunsNothing) {
    auto paths = spotlight_search(Tokens());
    ASSERT_TRUE(paths.ok());
    EXPECT_TRUE(paths->empty());
    // The script creates args when it runs, so the absent file shows that it was not started.
    EXPECT_FALSE(std::ifstream(dir / "args").good());
}

}  // namespace
}  // namespace sorvane
