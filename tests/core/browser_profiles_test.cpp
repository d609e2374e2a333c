/*
 * Builds imitation home folders in a temporary directory, points HOME and XDG_CONFIG_HOME at them
 * and checks what discover_profiles finds. The fixture prepares the environment before a test body
 * runs, and describe flattens the found profiles into lines of text, so that one vector comparison
 * covers browser, profile name, path and order. The cases cover which folder names qualify, where
 * the browsers keep their data, and how links, unreadable folders and odd bytes in names are
 * treated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/history/browser_profiles.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::ScopedEnvironment;
using testing::TempDir;

// "browser|profile|database below the home folder|firefox"
std::vector<std::string> describe(const std::vector<HistoryProfile>& profiles,
                                  const std::string& home) {
    std::vector<std::string> out;
    for (const auto& p : profiles) {
        // Adding the slash keeps a sibling such as /tmp/h2 from passing as part of /tmp/h. The + 1
        // then drops that slash: /tmp/h/.mozilla/x becomes .mozilla/x. A path elsewhere is marked,
        // so it shows up plainly in a failed comparison.
        std::string database = p.database.starts_with(home + "/")
                                   ? p.database.substr(home.size() + 1)
                                   : "(outside) " + p.database;
        // Firefox rows end in "|ff"; rows of other browsers stop after the database.
        out.push_back(p.browser + "|" + p.profile + "|" + database + (p.firefox ? "|ff" : ""));
    }
    return out;
}

// Gives a test its own home folder. Files are created through home, and discovered() must be
// called after them, as it reads the disk at that moment.
class BrowserProfiles : public ::testing::Test {
  protected:
    void SetUp() override {
        env.set("HOME", home.path());
        // A value inherited from the user's session would send discovery to a real configuration
        // folder instead of .config below the temporary home.
        env.unset("XDG_CONFIG_HOME");
    }
    std::vector<std::string> discovered() { return describe(discover_profiles(), home.path()); }

    TempDir home;
    ScopedEnvironment env;
};

TEST_F(BrowserProfiles, ChromeFamilyProfileFoldersQualifyByName) {
    // Default, or a name starting with "Profile " including the space, qualifies. "Profile " with
    // nothing after the space is therefore in, while "Profile", "profile 2" and "Default2" are
    // out, as are the Guest and System folders.
    const char* data = ".config/google-chrome/";
    for (const char* folder : {"Default", "Profile 1", "Profile 12", "Profile ", "Guest Profile",
                               "System Profile", "Profile", "profile 2", "Default2"})
        home.file(std::string(data) + folder + "/History", "");
    home.folder(std::string(data) + "Profile 3/History");          // a folder, not a database
    home.file(std::string(data) + "Profile 4/Preferences", "{}");  // never visited anything
    home.file("elsewhere/History", "");
    home.folder(std::string(data) + "Profile 5");
    // A History that is a link to a regular file counts, and the path reported is that of the
    // link, not of its target.
    home.link(std::string(data) + "Profile 5/History", home / "elsewhere/History");

    // Profiles come in text order, not by number, so "Profile 12" stands before "Profile 5".
    EXPECT_EQ(discovered(), (std::vector<std::string>{
                                "Chrome|Default|.config/google-chrome/Default/History",
                                "Chrome|Profile |.config/google-chrome/Profile /History",
                                "Chrome|Profile 1|.config/google-chrome/Profile 1/History",
                                "Chrome|Profile 12|.config/google-chrome/Profile 12/History",
                                "Chrome|Profile 5|.config/google-chrome/Profile 5/History",
                            }));
}

TEST_F(BrowserProfiles, BrowsersInOrderWithChannelsFlatpakAndSnapHomes) {
    // Made in scrambled order: discovery order must not depend on creation order.
    const char* databases[] = {
        ".mozilla/firefox/xk2j9c1a.default-release/places.sqlite",
        "snap/firefox/common/.mozilla/firefox/snp.default/places.sqlite",
        ".var/app/org.mozilla.firefox/.mozilla/firefox/flat.default-release/places.sqlite",
        ".config/mozilla/firefox/new.default-release/places.sqlite",
        ".mozilla/firefox/default/places.sqlite",
        ".mozilla/firefox/abc.dev-edition-default/places.sqlite",
        "snap/chromium/common/chromium/Default/History",
        ".config/vivaldi/Default/History",
        ".config/microsoft-edge-dev/Default/History",
        ".config/microsoft-edge/Default/History",
        ".config/BraveSoftware/Brave-Browser/Profile 2/History",
        ".config/chromium/Default/History",
        ".var/app/com.google.Chrome/config/google-chrome/Default/History",
        ".config/google-chrome-beta/Default/History",
        ".config/google-chrome/Default/History",
        ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/History",
    };
    for (const char* database : databases) home.file(database, "");

    // Browsers come in a fixed order, then the places of one browser, and only then the profile
    // folders by name. That is why Brave's "Profile 2" below .config precedes the Default of its
    // Flatpak folder. A Firefox profile is named by what follows the first dot, so
    // xk2j9c1a.default-release gives default-release; a folder without a dot keeps its whole name.
    EXPECT_EQ(
        discovered(),
        (std::vector<std::string>{
            "Chrome|Default|.config/google-chrome/Default/History",
            "Chrome|Default|.config/google-chrome-beta/Default/History",
            "Chrome|Default|.var/app/com.google.Chrome/config/google-chrome/Default/History",
            "Chromium|Default|.config/chromium/Default/History",
            "Chromium|Default|snap/chromium/common/chromium/Default/History",
            "Brave|Profile 2|.config/BraveSoftware/Brave-Browser/Profile 2/History",
            "Brave|Default|.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/"
            "History",
            "Edge|Default|.config/microsoft-edge/Default/History",
            "Edge|Default|.config/microsoft-edge-dev/Default/History",
            "Vivaldi|Default|.config/vivaldi/Default/History",
            "Firefox|dev-edition-default|.mozilla/firefox/abc.dev-edition-default/places.sqlite|ff",
            "Firefox|default|.mozilla/firefox/default/places.sqlite|ff",
            "Firefox|default-release|.mozilla/firefox/xk2j9c1a.default-release/places.sqlite|ff",
            "Firefox|default-release|.config/mozilla/firefox/new.default-release/places.sqlite|ff",
            "Firefox|default|snap/firefox/common/.mozilla/firefox/snp.default/places.sqlite|ff",
            "Firefox|default-release|.var/app/org.mozilla.firefox/.mozilla/firefox/"
            "flat.default-release/places.sqlite|ff",
        }));
}

TEST_F(BrowserProfiles, ConfigFolderFollowsXdgConfigHome) {
    // A second temporary directory outside home, so a result can only come from here if the
    // variable was followed.
    TempDir config;
    config.file("chromium/Default/History", "");
    config.file("mozilla/firefox/p.work/places.sqlite", "");
    home.file(".config/chromium/Profile 1/History", "");  // not read when XDG_CONFIG_HOME is set
    env.set("XDG_CONFIG_HOME", config.path());
    auto profiles = discover_profiles();
    // ASSERT guards the indexing below: with fewer than two profiles the test ends instead of
    // reading past the end.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].database, config / "chromium/Default/History");
    EXPECT_EQ(profiles[1].database, config / "mozilla/firefox/p.work/places.sqlite");

    env.set("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored, as XDG says
    // With the relative value ignored, .config below HOME is read again, and the Chromium profile
    // that was passed over above becomes the single result.
    EXPECT_EQ(discovered(),
              (std::vector<std::string>{"Chromium|Profile 1|.config/chromium/Profile 1/History"}));
}

TEST_F(BrowserProfiles, NothingWithoutHomeOrWhenFoldersCannotBeListed) {
    home.file(".config/chromium/Default/History", "");
    home.file(".config/google-chrome", "a file where a folder belongs");
    // Listing google-chrome fails because it is a plain file. Only that browser is skipped; the
    // Chromium profile is still found.
    EXPECT_EQ(discover_profiles().size(), 1u);
    // Without HOME the answer is an empty list, not an error, even though the files are still on
    // disk.
    env.unset("HOME");
    EXPECT_TRUE(discover_profiles().empty());
    env.set("HOME", "");
    EXPECT_TRUE(discover_profiles().empty());
}

TEST_F(BrowserProfiles, ALinkedHomeListsEachDatabaseOnce) {
    home.file(".mozilla/firefox/a.default/places.sqlite", "");
    // The same database can now be reached through .mozilla/firefox and .config/mozilla/firefox.
    // The .mozilla path, which comes first in the order of places, is the one kept.
    home.link(".config/mozilla", home / ".mozilla");  // one folder reached two ways
    EXPECT_EQ(
        discovered(),
        (std::vector<std::string>{"Firefox|default|.mozilla/firefox/a.default/places.sqlite|ff"}));
}

TEST_F(BrowserProfiles, ProfileNamesThatAreNotUtf8AreShownWithReplacementCharacters) {
    // The lone byte E9 is not valid UTF-8. The slash after it also ends the hex escape, as it is
    // not a hex digit.
    home.file(".mozilla/firefox/x.caf\xE9/places.sqlite", "");
    auto profiles = discover_profiles();
    ASSERT_EQ(profiles.size(), 1u);
    // Only the name for display is repaired. The database path below must keep the raw byte, since
    // a path with the replacement character would name a different file.
    EXPECT_EQ(profiles[0].profile, "caf\uFFFD");
    EXPECT_EQ(profiles[0].database, home / ".mozilla/firefox/x.caf\xE9/places.sqlite");
}

}  // namespace
}  // namespace sorvane
