/*
 * Exercises the search of the desktop trash against real folders: what is found, in what order,
 * and which entries are left out. The tests fill a trash below a temporary home, either with the
 * gio and trash-put commands or by writing info files directly, then call bin_source. Since
 * bin_source may also read other trashes on the machine, results are narrowed to the fixture by
 * origin or by trash path. One test also looks at the shared listing that restoring depends on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/tokens.hpp"
#include "platform/trash_info.hpp"
#include "sources/bin/bin_listing.hpp"
#include "sources/bin/bin_source.hpp"
#include "sources/bin/trash_restore_command.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using testing::info_text;
using testing::put_trash_item;
using testing::run_command;
using testing::set_deletion_date;
using testing::TrashHome;

// The hits whose origin lies in the fixture: other trashes of the machine may hold anything.
Hits search_in(const std::string& fixture, const std::string& query,
               SourceIds sources = {"trash"}) {
    auto answer = bin_source(sources, make_tokens(query));
    EXPECT_TRUE(answer.ok()) << answer.error();
    Hits mine;
    // EXPECT_TRUE does not stop the function, so a failed answer must be turned away before it is
    // dereferenced.
    if (!answer) return mine;
    for (auto& hit : *answer) {
        // rfind from position 0 tests for a prefix. The added slash keeps a sibling out: for
        // /tmp/a, the path /tmp/ab/x does not match.
        if (hit.p.rfind(fixture + "/", 0) == 0) mine.push_back(std::move(hit));
    }
    return mine;
}

std::vector<std::string> names(const Hits& hits) {
    std::vector<std::string> out;
    for (const auto& hit : hits) out.push_back(hit.n);
    return out;
}

std::int64_t local_ms(const char* date) {
    // Turns seconds into the milliseconds hits carry. The date must be parseable, as the optional
    // is dereferenced unchecked.
    return *platform::parse_deletion_date(date) * 1000;
}

TEST(BinSource, FindsWhatGioAndTrashPutMovedInByNameAndOrigin) {
    TrashHome home;
    const auto& dir = home.dir();
    const std::string report = dir.file("reports/Quarterly Report 2024.pdf", "12345");
    const std::string notes = dir.file("old/notes.txt", "abc");
    const std::string site = dir.folder("Projects/website");
    dir.file("Projects/website/index.html", "<html>");
    ASSERT_EQ(run_command("gio trash " + testing::quoted(report) + " " + site).status, 0);
    ASSERT_EQ(run_command("trash-put " + notes).status, 0);
    const std::string info = home.trash() + "/info/";
    // The tools stamp the current time, so fixed dates one day apart are written over it to make
    // the order predictable.
    set_deletion_date(info + "Quarterly Report 2024.pdf.trashinfo", "2024-03-01T10:00:00");
    set_deletion_date(info + "notes.txt.trashinfo", "2024-03-02T10:00:00");
    set_deletion_date(info + "website.trashinfo", "2024-03-03T10:00:00");

    // The capitals show that case is ignored.
    const Hits found = search_in(dir.path(), "REPORT 2024");
    ASSERT_EQ(found.size(), 1u);
    // The size 5 is the length of "12345". `p` is where the file came from, while `id` is where it
    // now lies in the trash.
    EXPECT_EQ(to_json(found[0]),
              Json::parse(R"({"n": "Quarterly Report 2024.pdf", "p": ")" + report +
                          R"(", "s": "trash", "src": "Trash", "z": 5,
                                             "t": )" +
                          std::to_string(local_ms("2024-03-01T10:00:00")) + R"(, "id": ")" +
                          home.trash() + R"(/files/Quarterly Report 2024.pdf"})"));

    // "old" occurs only in the origin's folder, and "projects web" takes one word from the folder
    // and one from the name. "report notes" finds nothing, because its words belong to two
    // different items and one item must match them all.
    EXPECT_EQ(names(search_in(dir.path(), "old")), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(names(search_in(dir.path(), "projects web")), std::vector<std::string>{"website"});
    EXPECT_TRUE(search_in(dir.path(), "report notes").empty());

    // An empty query lists everything, newest first: 3 March, 2 March, 1 March. The folder has a
    // kind but no size; the three-byte file has a size but no kind.
    const Hits everything = search_in(dir.path(), "");
    EXPECT_EQ(names(everything),
              (std::vector<std::string>{"website", "notes.txt", "Quarterly Report 2024.pdf"}));
    EXPECT_EQ(everything[0].k, "folder");
    EXPECT_FALSE(everything[0].z.has_value());
    EXPECT_EQ(everything[1].z, 3u);
    EXPECT_FALSE(everything[1].k.has_value());
}

TEST(BinSource, AsksNothingWhenTheTrashIsNotWanted) {
    TrashHome home;
    // A matching item is present, so the empty answer below comes from the sources asked for, not
    // from an empty trash.
    put_trash_item(home.trash(), "a", info_text(home.dir() / "a", "2024-01-01T00:00:00"));
    auto answer = bin_source({"files", "history"}, make_tokens(""));
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer->empty());
}

// A relative Path= in the home trash starts in the folder that holds the trash, $XDG_DATA_HOME.
TEST(BinSource, ARelativePathInTheHomeTrashStartsInTheDataFolder) {
    TrashHome home;
    put_trash_item(home.trash(), "relative.txt",
                   info_text("docs/relative.txt", "2024-01-01T00:00:00"));
    auto answer = bin_source({"trash"}, make_tokens("relative"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ((*answer)[0].p, home.dir() / "data/docs/relative.txt");
}

// One broken trash entry. `stem` names both the info file and the item under files/, and `item`
// false leaves an info file whose item is missing.
struct HostileCase {
    const char* stem;
    std::string info;  // empty: no info file
    bool item;
};

TEST(BinSource, LeavesOutMalformedAndHostileInfoFiles) {
    TrashHome home;
    const std::string origin = home.dir() / "origin";
    const std::string date = "DeletionDate=2024-01-01T00:00:00\n";
    // The info texts all carry a valid date, so only the defect under test can exclude them: a
    // missing path, %zz as no hex pair, %00 as an embedded NUL, paths that climb with "..", two
    // Path lines, or no group header. The last two cases lack one half of the pair.
    const HostileCase cases[] = {
        {"no-path", "[Trash Info]\n" + date, true},
        {"bad-escape", "[Trash Info]\nPath=" + origin + "/bad%zzname\n" + date, true},
        {"nul-escape", "[Trash Info]\nPath=" + origin + "/a%00b\n" + date, true},
        {"climbs", "[Trash Info]\nPath=../../../etc/cron.d/evil\n" + date, true},
        {"climbs-absolute", "[Trash Info]\nPath=" + origin + "/../../../etc/passwd\n" + date, true},
        {"two-paths", "[Trash Info]\nPath=" + origin + "/a\nPath=/etc/b\n" + date, true},
        {"no-group", "Path=" + origin + "/c\n" + date, true},
        {"info-without-item", "[Trash Info]\nPath=" + origin + "/d\n" + date, false},
        {"item-without-info", "", true},
    };
    for (const auto& c : cases) {
        // An entry without info text gets only its file under files/.
        if (!c.info.empty())
            put_trash_item(home.trash(), c.stem, c.info,
                           c.item ? std::optional<std::string>("x") : std::nullopt);
        else
            testing::write_file(home.trash() + "/files/" + c.stem, "x");
    }
    // A pipe posing as an info file must not hang the listing; a link must not be followed.
    ASSERT_EQ(mkfifo((home.trash() + "/info/pipe.trashinfo").c_str(), 0600), 0);
    testing::write_file(home.trash() + "/files/pipe", "x");
    // The link's target is itself a valid info file and its item exists, so following the link
    // would show up as origin/linked.
    testing::write_file(home.dir() / "elsewhere.trashinfo",
                        "[Trash Info]\nPath=" + origin + "/linked\n" + date);
    ASSERT_EQ(symlink((home.dir() / "elsewhere.trashinfo").c_str(),
                      (home.trash() + "/info/linked.trashinfo").c_str()),
              0);
    testing::write_file(home.trash() + "/files/linked", "x");
    // One good item beside them shows the listing still works.
    put_trash_item(home.trash(), "good", info_text(origin + "/good%20one", "2024-01-01T00:00:00"));

    auto answer = bin_source({"trash"}, make_tokens(""));
    ASSERT_TRUE(answer.ok()) << answer.error();
    std::vector<std::string> origins;
    // Filters by the place in the trash, not by origin as search_in does: a hostile entry that got
    // through could claim an origin such as /etc/b, and search_in would hide it.
    for (const auto& hit : *answer) {
        if (hit.id->rfind(home.trash(), 0) == 0) origins.push_back(hit.p);
    }
    // The good item's %20 must come back as a space.
    EXPECT_EQ(origins, std::vector<std::string>{origin + "/good one"});
}

// Covers a missing date, an unreadable one and one before 1970, whose time is negative. The hits
// stay in the list but carry no time. "old" is expected last, although by name it would stand
// between the other two, so it does not count as equal to them.
TEST(BinSource, DeletionTimesOfZeroOrLessGiveNoTime) {
    TrashHome home;
    const std::string origin = home.dir() / "o";
    put_trash_item(home.trash(), "undated", "[Trash Info]\nPath=" + origin + "/undated\n");
    put_trash_item(home.trash(), "junk-date", info_text(origin + "/junk-date", "yesterday"));
    put_trash_item(home.trash(), "old", info_text(origin + "/old", "1960-01-01T00:00:00"));
    const Hits found = search_in(home.dir().path(), "");
    ASSERT_EQ(found.size(), 3u);
    for (const auto& hit : found) EXPECT_FALSE(hit.t.has_value()) << hit.n;
    // Equal times keep the listing's order, which is by info file name.
    EXPECT_EQ(names(found), (std::vector<std::string>{"junk-date", "undated", "old"}));
}

TEST(BinSource, KeepsTheNewest300AndOnlyThoseCanBeRestored) {
    TrashHome home;
    // Dates far ahead keep these items the newest whatever else the machine's trashes hold.
    for (int i = 0; i < 305; ++i) {
        char date[32];
        // Gives every item its own minute, rising with i: item0 is 1 January 00:00, item61 is 2
        // January 01:01 and item304 is 6 January 05:04.
        std::snprintf(date, sizeof date, "2199-01-%02dT%02d:%02d:00", 1 + i / 60, (i / 60) % 24,
                      i % 60);
        const std::string stem = "item" + std::to_string(i);
        put_trash_item(home.trash(), stem, info_text(home.dir() / ("o/" + stem), date));
    }
    auto answer = bin_source({"trash"}, make_tokens(""));
    ASSERT_TRUE(answer.ok());
    // Of 305 items the five oldest, item0 to item4, are cut, so item5 is the last one kept.
    ASSERT_EQ(answer->size(), 300u);
    EXPECT_EQ(answer->front().n, "item304");
    EXPECT_EQ(answer->back().n, "item5");
    for (std::size_t i = 1; i < answer->size(); ++i)
        EXPECT_GT(*(*answer)[i - 1].t, *(*answer)[i].t);
    {
        // The listing is shared state and is read under its mutex. The block releases the lock
        // before restore_items is called.
        auto& listing = bin_listing();
        std::lock_guard lock(listing.mutex);
        EXPECT_EQ(listing.entries.size(), 300u);
    }
    // item4 is the newest of those cut, so it tests the limit exactly.
    auto dropped = restore_items({home.trash() + "/files/item4"});
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error(),
              "That item is not in the latest list from your bin. Search again, then restore it.");
}

TEST(BinSource, PaddedInfoFilesAreLeftOutAndTheLongestHonestOneIsRead) {
    TrashHome home;
    const std::string origin = home.dir().path();
    const std::string date = "2024-01-01T00:00:00";
    // Planted: a valid info file padded with 60 KB of comment, many times over.
    const std::string padding = "#" + std::string(60 * 1024, 'p') + "\n";
    // Each file holds a valid entry plus 61,442 bytes of comment, so its length alone is the
    // reason to leave it out.
    for (int i = 0; i < 40; ++i) {
        const std::string stem = "padded" + std::to_string(i);
        put_trash_item(home.trash(), stem, info_text(origin + "/" + stem, date) + padding);
    }
    // The longest a real one gets: a 4096-byte path with every byte percent-encoded.
    std::string long_name(4096 - origin.size() - 1, '\x01');
    put_trash_item(home.trash(), "long",
                   info_text(platform::percent_encode_path(origin + "/" + long_name), date));
    // Makes sure the case is really long: each \x01 is encoded as %01, three bytes for one, which
    // brings a 4096-byte path close to 12,288.
    ASSERT_GT(testing::read_whole(home.trash() + "/info/long.trashinfo").size(), 12000u);
    put_trash_item(home.trash(), "plain", info_text(origin + "/plain", date));

    auto hits = search_in(origin, "");
    std::vector<std::string> paths;
    for (const auto& hit : hits) paths.push_back(hit.p);
    // Equal dates say nothing about order, so the paths are sorted. The long name comes first
    // because \x01 sorts before "p".
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{origin + "/" + long_name, origin + "/plain"}));
}

TEST(BinSourceVolume, ListsAVolumesTrashButNothingThatLeavesTheVolume) {
    TrashHome home;
    testing::SecondVolume volume(home.dir());
    // The test needs a second volume, and is skipped with the reason where none can be set up.
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string trash = volume.path() + "/.Trash-" + std::to_string(getuid());
    const std::string date = "2024-01-01T00:00:00";
    // The first two entries lie inside the volume, one relative to its top folder and one
    // absolute. The other three point outside: to the home, above the top by "..", and to /etc.
    put_trash_item(trash, "relative", info_text("docs/relative.txt", date));
    put_trash_item(trash, "absolute", info_text(volume.path() + "/docs/absolute.txt", date));
    put_trash_item(trash, "outside", info_text(home.dir() / "outside.txt", date));
    put_trash_item(trash, "climbs", info_text("docs/../../outside.txt", date));
    put_trash_item(trash, "etc", info_text("/etc/outside.txt", date));
    // A shared .Trash without the sticky bit is not read at all, whatever it holds.
    const std::string shared = volume.path() + "/.Trash";
    put_trash_item(shared + "/" + std::to_string(getuid()), "planted",
                   info_text("docs/planted.txt", date));
    // Mode 0777 leaves out the sticky bit, which 01777 would set.
    chmod(shared.c_str(), 0777);
    const std::string file = testing::file_at(volume.path() + "/docs/peer.txt", "peer");
    // An item trashed by a real tool must be listed beside the hand-written ones.
    ASSERT_EQ(run_command("trash-put " + file).status, 0);

    std::vector<std::string> origins;
    for (const auto& hit : search_in(volume.path(), "")) origins.push_back(hit.p);
    std::sort(origins.begin(), origins.end());
    EXPECT_EQ(origins, (std::vector<std::string>{volume.path() + "/docs/absolute.txt",
                                                 volume.path() + "/docs/peer.txt",
                                                 volume.path() + "/docs/relative.txt"}));
    // search_in keeps only origins inside the volume and so could not reveal an entry that leaves
    // it. This search takes the word all three outside entries share and checks by id that none
    // came from this trash.
    auto everything = bin_source({"trash"}, make_tokens("outside"));
    ASSERT_TRUE(everything.ok());
    for (const auto& hit : *everything) EXPECT_NE(hit.id->rfind(trash, 0), 0u) << hit.p;
}

}  // namespace
}  // namespace sorvane
