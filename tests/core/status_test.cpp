/*
 * Pins the wording and fields of the status entries for the system file index, the home folder
 * walk, browser history and the hotkey. Three of the tests are tables of inputs and expected
 * answers. The hotkey rules are looked at from two sides: through free functions whose outcome is
 * shared by the process, and through separate HotkeyCell objects that are taken through sequences
 * of steps. The shared outcome can be set once, which is why the sequences use cells of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/hotkey_cell.hpp"
#include "lib/status.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

IndexKind plocate() {
    IndexKind kind;
    kind.type = IndexKind::Type::LocateProgram;
    kind.program = "/usr/bin/plocate";
    kind.database = "/var/lib/plocate/plocate.db";
    return kind;
}

constexpr const char* FRESH_NOTE =
    "Read from the index your system already keeps. Sorvane keeps no index of its own.";
constexpr const char* OLD_NOTE =
    "The system index looks old, so very new files may be missing. It refreshes on the system's "
    "own schedule.";

TEST(StatusFilesEntry, LocateDatabaseFreshUpToThirtySixHours) {
    struct Case {
        std::optional<std::int64_t> age;
        bool degraded;
        const char* note;
    };
    // 36 hours are 36 * 3,600,000 = 129,600,000 ms. That age still counts as fresh and one
    // millisecond more does not. A negative age, as when the database is dated ahead of the clock,
    // is fresh too, while an unknown age is treated as old.
    for (const auto& c : std::vector<Case>{{129'600'000, false, FRESH_NOTE},
                                           {129'600'001, true, OLD_NOTE},
                                           {-5'000, false, FRESH_NOTE},
                                           {0, false, FRESH_NOTE},
                                           {std::nullopt, true, OLD_NOTE}}) {
        Json entry = system_index_entry(plocate(), c.age);
        EXPECT_EQ(entry["mode"], "system index (plocate)");
        EXPECT_EQ(entry["degraded"], c.degraded);
        EXPECT_EQ(entry["note"], c.note);
        // An unknown age leaves the field out, so a reader of the entry must test for it and not
        // expect null or zero.
        EXPECT_EQ(entry.contains("age_ms"), c.age.has_value());
        if (c.age) {
            EXPECT_EQ(entry["age_ms"], *c.age);
        }
    }
}

TEST(StatusFilesEntry, HomeWalkCountsAndState) {
    // Comparing the dumped text pins the order of the fields as well as their values. The entry
    // stays degraded even when the walk is complete.
    EXPECT_EQ(home_walk_entry(0, true).dump(),
              R"({"id":"files","label":"Files on this computer","available":true,)"
              R"("mode":"walking your home folder, in memory","degraded":true,)"
              R"("note":"No system index found, so Sorvane lists your home folder into memory )"
              R"((0 so far, complete). It is dropped when the app closes.","walking":false})");
    const Json going = home_walk_entry(1234, false, false, true);
    EXPECT_NE(going["note"].get<std::string>().find("(1234 so far, still going)"),
              std::string::npos);
    EXPECT_EQ(going["walking"], true);
}

TEST(StatusHistoryEntry, NeighbouringNamesCollapse) {
    struct Case {
        std::vector<std::string> browsers;
        const char* mode;
        bool available;
    };
    // Collapsing looks at neighbours and not at the whole list: Chrome, Firefox, Chrome keeps both
    // Chromes, while two Chrome followed by three Edge become one of each. An empty list gives an
    // unavailable entry with a text of its own.
    for (const auto& c : std::vector<Case>{
             {{"Chrome", "Chrome"}, "read-only from Chrome", true},
             {{"Chrome", "Firefox", "Chrome"}, "read-only from Chrome, Firefox, Chrome", true},
             {{"Chrome", "Chrome", "Edge", "Edge", "Edge"}, "read-only from Chrome, Edge", true},
             {{}, "no supported browser found", false}}) {
        Json entry = history_entry(c.browsers);
        EXPECT_EQ(entry["mode"], c.mode);
        EXPECT_EQ(entry["available"], c.available);
        EXPECT_FALSE(entry.contains("age_ms"));
    }
}

// These functions work on state that outlasts the test, and the first outcome settles it. A hotkey
// registered earlier in the same process would make this test fail.
TEST(StatusHotkey, FailureGivesNullAndTheCellIsSetOnce) {
    testing::TempDir home;
    testing::ScopedEnvironment environment("HOME", home.path());
    // The record is null before there is an outcome as well as after a failure, so the null checks
    // further down matter because a registration and a rebinding came before them.
    EXPECT_TRUE(status_record()["hotkey"].is_null());
    hotkey_failed("the key is held by another program");
    hotkey_registered();  // too late: the cell keeps its first outcome
    EXPECT_FALSE(hotkey_label().has_value());
    EXPECT_TRUE(status_record()["hotkey"].is_null());
    hotkey_rebound("Ctrl Alt K");  // a failed shortcut has no keys to change
    EXPECT_TRUE(status_record()["hotkey"].is_null());
}

TEST(StatusHotkey, TheCellKeepsItsFirstOutcomeAndFollowsTheBoundKeys) {
    using Step = std::function<void(HotkeyCell&)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::optional<std::string> label;
    };
    // Turns a label into a step that can sit in the table. The inner lambda captures the label by
    // value because it runs after this helper has returned.
    auto registered = [](std::optional<std::string> label) {
        return Step([label](HotkeyCell& cell) { cell.registered(label); });
    };
    auto rebound = [](std::optional<std::string> label) {
        return Step([label](HotkeyCell& cell) { cell.rebound(label); });
    };
    Step failed = [](HotkeyCell& cell) { cell.failed("the user declined"); };
    // The first of registered and failed decides the outcome: registered then failed keeps Ctrl
    // Alt K, and failed then registered leaves no label. rebound replaces the keys after a
    // registration, even one without keys, and does nothing before an outcome or after a failure.
    for (const auto& c : std::vector<Case>{
             {"empty", {}, std::nullopt},
             {"bound", {registered("Ctrl Shift Space")}, "Ctrl Shift Space"},
             {"bound to no keys", {registered(std::nullopt)}, std::nullopt},
             {"failed", {failed}, std::nullopt},
             {"failure after the binding", {registered("Ctrl Alt K"), failed}, "Ctrl Alt K"},
             {"binding after the failure", {failed, registered("Ctrl Alt K")}, std::nullopt},
             {"registered twice", {registered("Ctrl Alt K"), registered("Alt F2")}, "Ctrl Alt K"},
             {"keys changed", {registered("Ctrl Alt K"), rebound("Super F2")}, "Super F2"},
             {"keys taken away", {registered("Ctrl Alt K"), rebound(std::nullopt)}, std::nullopt},
             {"keys given later", {registered(std::nullopt), rebound("Alt F2")}, "Alt F2"},
             {"changed before any outcome", {rebound("Alt F2")}, std::nullopt},
             {"changed after a failure", {failed, rebound("Alt F2")}, std::nullopt},
         }) {
        // A fresh cell for each case, since an outcome from the case before would block the next
        // one.
        HotkeyCell cell;
        for (const Step& step : c.steps) step(cell);
        EXPECT_EQ(cell.label(), c.label) << c.what;
    }
}

}  // namespace
}  // namespace sorvane
