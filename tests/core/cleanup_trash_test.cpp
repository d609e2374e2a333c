/*
 * Checks which files the cleanup may send to the trash: an item goes only if the latest scan holds
 * it and, when it names a copy to keep, that copy still matches it byte for byte. The fixture
 * builds pairs of equal files, scans them into the shared latest scan, lets a test change the
 * disk, and runs `move_copies` with a mover that touches nothing. Order matters: pairs first, then
 * the scan, then the changes, because a file made after the scan is refused. The last tests check
 * the byte comparison alone and the decoding of the command's item list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cleanup/cleanup_trash.hpp"
#include "cleanup/latest_scan.hpp"
#include "cleanup/move_copies.hpp"
#include "cleanup/run_scan.hpp"
#include "cleanup/same_content.hpp"
#include "platform/trash.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::pseudo_random_bytes;

using testing::TempDir;

// These texts are matched word for word against what `move_copies` reports, so a change of wording
// there has to be made here too.
constexpr const char* NOT_IN_SCAN = "not part of the latest scan";
constexpr const char* GONE = "no longer there";
constexpr const char* NOT_REGULAR = "not a regular file";
constexpr const char* KEEP_CHOSEN = "the copy to keep was also chosen, so this one stays";
constexpr const char* NOT_A_COPY = "no longer an exact copy of the file being kept";

// Long enough for the `edited` case, whose changed byte at offset 20000 must lie outside the
// sampled windows; a smaller size could move a window over it.
constexpr std::size_t SIZE = 300000;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Overwrites one byte in place, keeping the size.
void edit_byte(const std::string& path, std::size_t offset) {
    // Opening for both reading and writing keeps the contents, where writing alone would empty the
    // file. It also fails on a missing file instead of creating one.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put('!');
}

// A tree of copies scanned into the latest scan, and a mover that only records what it is asked.
class MoveCopies : public ::testing::Test {
  protected:
    // Each name gets a pair "<name>1" and "<name>2" of equal random content.
    void make_pairs(std::initializer_list<const char*> names) {
        // The first name uses seed 101, the next 102, so that pairs differ from each other. The
        // count restarts with each call: two calls in one test would repeat contents and make
        // copies across pairs.
        std::uint32_t seed = 100;
        for (const char* name : names) {
            const std::string content = pseudo_random_bytes(SIZE, ++seed);
            dir.file(std::string(name) + "1", content);
            dir.file(std::string("copies/") + name + "2", content);
        }
    }
    std::string one(const char* name) { return dir / (std::string(name) + "1"); }
    std::string two(const char* name) { return dir / (std::string("copies/") + name + "2"); }

    void scan() { ASSERT_TRUE(run_scan(dir.path())); }

    // The mover notes the path before it decides, so `asked` also lists refused paths. On success
    // it returns a made-up new location and leaves the file where it was, so a test can still read
    // it.
    TrashResult run(const std::vector<TrashItem>& items) {
        return move_copies(items, [this](const std::string& path) -> Result<std::string> {
            asked.push_back(path);
            if (refusal) return fail(*refusal);
            return path + " (trashed)";
        });
    }

    TempDir dir;
    std::vector<std::string> asked;
    std::optional<std::string> refusal;
};

TEST_F(MoveCopies, EachTestSkipsWithItsReasonAndLeavesTheFileAlone) {
    make_pairs({"ok", "edited", "deleted", "folder", "linked", "keeplink", "keepgone", "grown",
                "keepnew", "self", "both", "far"});
    const std::string large = dir.file("large", std::string(2 * SIZE, 'L'));
    scan();
    const std::string unscanned = dir.file("unscanned", "new");
    const std::string copy_of_ok = dir.file("copy-of-ok", read_all(one("ok")));  // after the scan

    edit_byte(two("edited"), 20000);  // outside the three sampled windows
    std::filesystem::remove(one("deleted"));
    std::filesystem::remove(one("folder"));
    dir.folder("folder1");
    // The link leads to the other copy, so reading through it would give matching bytes. The path
    // itself must be looked at, or a link would pass for the file.
    std::filesystem::remove(one("linked"));
    dir.link("linked1", two("linked"));
    // Here the copy to keep becomes a link to the file being moved: trashing that file would leave
    // a dangling link and no content.
    std::filesystem::remove(two("keeplink"));
    dir.link("copies/keeplink2", one("keeplink"));
    std::filesystem::remove(two("keepgone"));
    testing::write_file(two("grown"), read_all(one("grown")) + "+");

    struct Case {
        TrashItem item;
        const char* reason;  // nullptr: moved
    };
    // The list order counts. `ok1` is moved by the first item and thereby leaves the latest scan,
    // so the same item later gets NOT_IN_SCAN. In `both`, each item keeps what the other moves;
    // doing both would lose the content, so both stay. The last item names `far2` by a path with
    // `//` and `/./`, and it still counts as the scanned file.
    const std::vector<Case> cases = {
        {{one("ok"), two("ok")}, nullptr},
        {{large, std::nullopt}, nullptr},
        {{unscanned, std::nullopt}, NOT_IN_SCAN},
        {{one("ok"), two("ok")}, NOT_IN_SCAN},  // already moved above
        {{one("deleted"), two("deleted")}, GONE},
        {{one("folder"), two("folder")}, NOT_REGULAR},
        {{one("linked"), two("linked")}, NOT_REGULAR},
        {{one("self"), one("self")}, KEEP_CHOSEN},
        {{one("both"), two("both")}, KEEP_CHOSEN},
        {{two("both"), one("both")}, KEEP_CHOSEN},
        {{one("edited"), two("edited")}, NOT_A_COPY},
        {{one("keeplink"), two("keeplink")}, NOT_A_COPY},
        {{one("keepgone"), two("keepgone")}, NOT_A_COPY},
        {{one("grown"), two("grown")}, NOT_A_COPY},
        {{one("keepnew"), copy_of_ok}, NOT_A_COPY},  // keep not part of the latest scan
        {{one("far"), dir.path() + "//copies/./far2"}, nullptr},
    };
    std::vector<TrashItem> items;
    for (const auto& c : cases) items.push_back(c.item);
    std::map<std::string, std::string> before;
    // Only refused items are read here. `ok1` is among them through its second entry, and its
    // content still matches afterwards because the mover does not touch the disk.
    for (const auto& c : cases)
        if (c.reason != nullptr) before[c.item.path] = read_all(c.item.path);

    TrashResult result = run(items);

    std::vector<std::string> expected_moved;
    std::vector<std::pair<std::string, std::string>> expected_skipped;
    for (const auto& c : cases) {
        if (c.reason == nullptr) {
            expected_moved.push_back(c.item.path);
        } else {
            expected_skipped.emplace_back(c.item.path, c.reason);
        }
    }
    EXPECT_EQ(result.moved, expected_moved);
    EXPECT_EQ(result.skipped, expected_skipped);
    EXPECT_EQ(asked, expected_moved);
    EXPECT_EQ(result.freed, SIZE + 2 * SIZE + SIZE);
    for (const auto& [path, content] : before) EXPECT_EQ(read_all(path), content) << path;
}

TEST_F(MoveCopies, AKeepNamedByTwoItemsLetsBothGo) {
    const std::string content = pseudo_random_bytes(SIZE, 7);
    const std::string a = dir.file("a", content);
    const std::string b = dir.file("b", content);
    const std::string keep = dir.file("keep", content);
    scan();
    // Naming `keep` twice is allowed since `keep` is not itself chosen: with `a` and `b` gone, one
    // copy remains.
    TrashResult result = run({{a, keep}, {b, keep}});
    EXPECT_EQ(result.moved, (std::vector<std::string>{a, b}));
    EXPECT_EQ(result.freed, 2 * SIZE);
}

TEST_F(MoveCopies, TheKeepNamedByAnotherTextOfTheSameFileStays) {
    make_pairs({"x"});
    scan();
    dir.link("alias", dir.path());
    // Both name the very file to be moved; moving it would leave no copy.
    for (const std::string& keep : {dir.path() + "//x1", dir / "alias/x1"}) {
        // The refusal must leave `x1` in the latest scan, or the second round would report
        // NOT_IN_SCAN.
        TrashResult result = run({{one("x"), keep}});
        EXPECT_EQ(result.skipped,
                  (std::vector<std::pair<std::string, std::string>>{{one("x"), NOT_A_COPY}}));
    }
    // A hard link is another name for the same bytes: moving one leaves the other.
    ASSERT_EQ(link(one("x").c_str(), (dir / "hard").c_str()), 0);
    // The hard link was made after the scan, so it is put into the latest scan by hand; otherwise
    // it would be refused as a copy to keep.
    latest_scan().replace({one("x"), dir / "hard"});
    TrashResult hard = run({{one("x"), dir / "hard"}});
    EXPECT_EQ(hard.moved, (std::vector<std::string>{one("x")}));
    EXPECT_EQ(hard.freed, 0u) << "the bytes stay on disk under the other name";
}

TEST_F(MoveCopies, TheFacilitysRefusalIsTheReason) {
    make_pairs({"r"});
    const std::string large = dir.file("large", "L");
    scan();
    refusal = "Cannot move to the trash: Read-only file system";
    TrashResult result = run({{one("r"), two("r")}, {large, std::nullopt}});
    EXPECT_TRUE(result.moved.empty());
    EXPECT_EQ(result.skipped, (std::vector<std::pair<std::string, std::string>>{
                                  {one("r"), *refusal}, {large, *refusal}}));
    EXPECT_EQ(result.freed, 0u);
    EXPECT_TRUE(latest_scan().contains(one("r")));  // still part of the scan
}

TEST_F(MoveCopies, AnEmptyLatestScanRefusesEverything) {
    make_pairs({"s"});
    scan();
    // Empties the latest scan while the files stay on disk, so the refusal comes from the scan and
    // not from the files.
    stop_scan();
    TrashResult result = run({{one("s"), two("s")}});
    EXPECT_EQ(result.skipped,
              (std::vector<std::pair<std::string, std::string>>{{one("s"), NOT_IN_SCAN}}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(MoveCopies, ChangesAfterTheComparisonStopTheMove) {
    make_pairs({"swap", "folder", "keepedit", "edit", "touch", "gone"});
    scan();
    std::map<std::string, std::function<void()>> change = {
        {one("swap"),
         [&] {
             // After the rename the path is a link to the copy to keep, so its bytes still match,
             // and the item must be refused for being a link.
             std::filesystem::rename(one("swap"), dir / "swap-away");
             dir.link("swap1", two("swap"));
         }},
        {one("folder"),
         [&] {
             std::filesystem::rename(one("folder"), dir / "folder-away");
             dir.folder("folder1");
         }},
        {one("keepedit"), [&] { edit_byte(two("keepedit"), 5); }},
        {one("edit"), [&] { edit_byte(one("edit"), 5); }},
        // Same bytes and same modification time, but the file was written again.
        {one("touch"),
         [&] {
             // The old modification time is saved and put back, so neither it, nor the size, nor
             // the bytes show the rewrite; the item must still be refused.
             struct stat info {};
             ASSERT_EQ(stat(one("touch").c_str(), &info), 0);
             testing::write_file(one("touch"), read_all(one("touch")));
             testing::set_mtime(one("touch"), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
         }},
        {one("gone"), [&] { std::filesystem::rename(one("gone"), dir / "gone-away"); }},
    };
    std::vector<TrashItem> items;
    for (const char* name : {"swap", "folder", "keepedit", "edit", "touch", "gone"})
        items.push_back({one(name), two(name)});
    // The third argument is called with each item after its comparison and before its move, the
    // moment when a change could slip through. It applies the change listed for that path, and the
    // mover must then not be reached.
    TrashResult result = move_copies(
        items,
        [&](const std::string& path) -> Result<std::string> {
            asked.push_back(path);
            return path;
        },
        [&](const TrashItem& item) { change.at(item.path)(); });

    EXPECT_TRUE(result.moved.empty());
    EXPECT_TRUE(asked.empty());
    std::map<std::string, std::string> reasons(result.skipped.begin(), result.skipped.end());
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{{one("swap"), NOT_REGULAR},
                                                           {one("folder"), NOT_REGULAR},
                                                           {one("keepedit"), NOT_A_COPY},
                                                           {one("edit"), NOT_A_COPY},
                                                           {one("touch"), NOT_A_COPY},
                                                           {one("gone"), GONE}}));
}

TEST(SameContent, ComparesEveryChunkToTheEnd) {
    TempDir dir;
    // Three full chunks and a tail of 17 bytes. The offsets tried are the first byte, both sides
    // of the first chunk border and the last byte of the tail, so a loop that skips a border or
    // drops the tail fails.
    const std::string content = pseudo_random_bytes(3 * COMPARE_CHUNK + 17, 9);
    const std::string a = dir.file("a", content);
    for (std::size_t offset :
         {std::size_t{0}, COMPARE_CHUNK - 1, COMPARE_CHUNK, content.size() - 1}) {
        std::string other = content;
        other[offset] ^= 1;
        const std::string b = dir.file("b", other);
        platform::ReadOnlyFile fa(a), fb(b);
        EXPECT_FALSE(same_content(fa, fb)) << offset;
    }
    const std::string b = dir.file("b", content);
    platform::ReadOnlyFile fa(a), fb(b);
    EXPECT_TRUE(same_content(fa, fb));
    // The shorter file equals the first chunk of `a` exactly, so the difference shows only when
    // one file ends and the other goes on.
    platform::ReadOnlyFile fa2(a), shorter(dir.file("c", content.substr(0, COMPARE_CHUNK)));
    EXPECT_FALSE(same_content(fa2, shorter));
    platform::ReadOnlyFile fa3(a), missing(dir / "missing");
    EXPECT_FALSE(same_content(fa3, missing));
}

TEST(CleanupTrashArgs, DecodesBothItemFormsAndRefusesMalformedLists) {
    // Two forms are accepted: an object, where `keep` may be absent or null and an unknown key is
    // ignored, and an array of path and keep.
    Json args = {{"items", Json::array({{{"path", "/a"}, {"keep", "/b"}, {"extra", 1}},
                                        {{"path", "/c"}},
                                        {{"path", "/d"}, {"keep", nullptr}},
                                        Json::array({"/e", "/f"}),
                                        Json::array({"/g", nullptr})})}};
    auto items = decode_trash_items(args);
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 5u);
    EXPECT_EQ((*items)[0].keep, "/b");
    EXPECT_EQ((*items)[1].keep, std::nullopt);
    EXPECT_EQ((*items)[2].keep, std::nullopt);
    EXPECT_EQ((*items)[3].path, "/e");
    EXPECT_EQ((*items)[3].keep, "/f");
    EXPECT_EQ((*items)[4].keep, std::nullopt);

    const std::pair<Json, const char*> malformed[] = {
        {Json::object(), "command cleanup_trash missing required key items"},
        {{{"items", "x"}},
         "invalid args `items` for command `cleanup_trash`: invalid type: string \"x\", expected "
         "a sequence"},
        {{{"items", Json::array({{{"keep", "/b"}}})}},
         "invalid args `items` for command `cleanup_trash`: missing field `path`"},
        {{{"items", Json::array({Json::array({"/a"})})}},
         "invalid args `items` for command `cleanup_trash`: invalid length 1, expected an item "
         "[path, keep] of 2 elements"},
        {{{"items", Json::array({{{"path", 3}}})}},
         "invalid args `items` for command `cleanup_trash`: invalid type: integer `3`, expected "
         "a string for `path`"},
        {{{"items", Json::array({Json::array({"/a", 4})})}},
         "invalid args `items` for command `cleanup_trash`: invalid type: integer `4`, expected "
         "a string or null for `keep`"},
        {{{"items", Json::array({5})}},
         "invalid args `items` for command `cleanup_trash`: invalid type: integer `5`, expected "
         "struct TrashItem"},
    };
    for (auto [bad, text] : malformed) {
        auto decoded = decode_trash_items(bad);
        ASSERT_FALSE(decoded) << bad.dump();
        EXPECT_EQ(decoded.error(), text);
    }
}

}  // namespace
}  // namespace sorvane
