/*
 * Follows files whose names are not valid UTF-8 through search, preview, clean-up, reveal and
 * Trash restore, and checks that each step acts on that very file. The host answers with a
 * readable text of a path and, where that text is not exact, an escaped form of its bytes beside
 * it; a later call must send both back. exact_bytes and path_args do the two halves of that round
 * trip. The RawPaths fixture writes the file tree and offers two environments, one that makes the
 * host walk the tree and one that gives it a plocate database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/path_bytes.hpp"
#include "platform/program_path.hpp"
#include "platform/run_lines.hpp"
#include "support/fake_program.hpp"
#include "support/fixture.hpp"
#include "support/host_process.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using testing::HostProcess;
using testing::TempDir;

// File names the system stores as bytes: Latin-1 names (a folder among them), a name that really
// holds U+FFFD next to one that only shows as it, names a single invalid byte apart, a line feed,
// and letters whose lower-casing is not one ASCII letter.
const std::string LATIN_BIG = "big\xE9.bin";
// Valid UTF-8 that truly holds U+FFFD. LATIN_BIG is shown as the same text, so only the bytes tell
// the two files apart.
const std::string REAL_FFFD = "big\xEF\xBF\xBD.bin";
const std::string LATIN_CAFE = "caf\xE9.bin";
const std::string CAFE_COPY = "cafe_copy.bin";
const std::string LATIN_FOLDER = "Archiv\xE9";
const std::string IN_LATIN_FOLDER = LATIN_FOLDER + "/inside-latin.txt";
// FE and FF occur nowhere in valid UTF-8, so this name and the next are shown alike.
const std::string ONE_FE = "one\xFE.txt";
const std::string ONE_FF = "one\xFF.txt";
// Code that split paths at line feeds would take this one name for two.
const std::string LINE_FEED = "line\nbreak.txt";
const std::string ISTANBUL = "\xC4\xB0stanbul.txt";
// The literal is split because a hex escape takes in all hex digits that follow it, and the next
// letter, e, is one.
const std::string STRASSE =
    "Stra\xC3\x9F"
    "e.txt";
// Starts with the Kelvin sign, U+212A, whose lower case is the plain ASCII k; that is how the
// query "kelvin" can find it.
const std::string KELVIN =
    "\xE2\x84\xAA"
    "elvin.txt";

// Shared by LATIN_CAFE and CAFE_COPY, which makes them the one duplicate pair in the tree.
const std::string CAFE_CONTENT = std::string(300000, 'c');

struct TreeFile {
    std::string relative;
    std::string content;
};

const std::vector<TreeFile>& tree_files() {
    static const std::vector<TreeFile> files = {
        {LATIN_BIG, std::string(500000, 'L')},
        {REAL_FFFD, "thirty-two bytes, a real U+FFFD."},
        {LATIN_CAFE, CAFE_CONTENT},
        {CAFE_COPY, CAFE_CONTENT},
        {IN_LATIN_FOLDER, "inside the Latin-1 folder"},
        {ONE_FE, "the one with FE"},
        {ONE_FF, "the one with FF"},
        {LINE_FEED, "a line feed in the name"},
        {ISTANBUL, "Istanbul with a dotted capital"},
        {STRASSE, "street with a sharp s"},
        {KELVIN, "kelvin with the Kelvin sign"},
    };
    return files;
}

// The bytes a path in an answer names: its escaped form when there is one, else its text.
std::string exact_bytes(const Json& record, const char* key, const char* bytes_key) {
    if (record.contains(bytes_key)) {
        auto bytes = unescape_path_bytes(record[bytes_key].get<std::string>());
        EXPECT_TRUE(bytes.has_value()) << record.dump();
        return bytes.value_or("");
    }
    return record[key].get<std::string>();
}

// A path argument as the page sends it back: the text and, when the answer had it, the escaped
// form, untouched.
Json path_args(const Json& record, const char* key, const char* bytes_key) {
    // Search hits and clean-up entries use different keys for the same two values; the calls take
    // them as path and path_bytes.
    Json args = {{"path", record[key]}};
    if (record.contains(bytes_key)) args["path_bytes"] = record[bytes_key];
    return args;
}

// Google Test makes a new fixture object for each test, so each starts with a fresh tree and may
// move files out of it.
class RawPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& file : tree_files())
            testing::write_file(tree / file.relative, file.content);
        testing::make_folders(dir / "empty-home");
    }

    std::string content_of(const std::string& relative) const {
        for (const auto& file : tree_files())
            if (file.relative == relative) return file.content;
        return "";
    }

    // A core whose files come from walking the tree.
    std::vector<std::string> walk_environment() const {
        // HOME is the tree, so the walk starts there. PATH names a folder that is not created,
        // which keeps a locate program from being found through it.
        return {"HOME=" + tree.path(), "XDG_DATA_HOME=" + (dir / "data"),
                "XDG_CONFIG_HOME=", "PATH=" + (dir / "no-programs"), "LOCATE_PATH="};
    }

    // A core whose files come from a plocate database of the tree; the home is empty.
    std::vector<std::string> index_environment() {
        // Builds the database at once, so SetUp must have written the tree by then. HOME is a
        // separate empty folder, so a hit in the tree has to come from the database and not from a
        // walk of the home.
        const std::string database = dir / "files.db";
        auto built = platform::run_lines("updatedb", {"-o", database, "-U", tree.path(), "-l", "0",
                                                      "--prunepaths", "", "--prunefs", ""});
        EXPECT_TRUE(built.ok()) << built.error();
        return {"HOME=" + (dir / "empty-home"), "XDG_DATA_HOME=" + (dir / "data"),
                "XDG_CONFIG_HOME=", "LOCATE_PATH=" + database};
    }

    static Json file_hits(HostProcess& host, const std::string& query, Json extra = {}) {
        Json args = {{"query", query}, {"sources", {"files"}}, {"limit", 50}};
        // Left out, extra is null and not an object, and update would throw on it. Given, its keys
        // replace or add to the ones above, as scope does.
        if (extra.is_object()) args.update(extra);
        Json answer = host.call("locate", args);
        EXPECT_TRUE(answer.contains("ok")) << answer.dump();
        EXPECT_EQ(answer["ok"]["errors"], Json::array()) << answer.dump();
        return answer["ok"]["hits"];
    }

    // Each hit found for the query is previewed through what the hit itself carries, and must
    // show that very file's content.
    void expect_found_and_previewed(HostProcess& host, const std::string& query,
                                    const std::set<std::string>& expected, const char* kind) {
        Json hits = file_hits(host, query);
        std::set<std::string> found;
        for (const auto& hit : hits) {
            const std::string bytes = exact_bytes(hit, "p", "pb");
            if (!bytes.starts_with(tree.path() + "/")) continue;
            const std::string relative = bytes.substr(tree.path().size() + 1);
            found.insert(relative);
            EXPECT_EQ(hit["p"], path_text(bytes)) << kind << " " << query;
            // A name directly in the tree has no slash: rfind gives npos, and adding 1 wraps to 0,
            // so the whole name is taken.
            EXPECT_EQ(hit["n"], path_text(relative.substr(relative.rfind('/') + 1)));
            // The escaped form must be there exactly when the text is not the real name, so the
            // file that truly holds U+FFFD must come without it.
            EXPECT_EQ(hit.contains("pb"), !is_valid_utf8_text(bytes)) << hit.dump();
            if (hit.value("k", "") == "folder") continue;
            Json preview = host.call("preview", path_args(hit, "p", "pb"));
            ASSERT_TRUE(preview.contains("ok")) << kind << " " << query << ": " << preview.dump();
            EXPECT_EQ(preview["ok"]["size"], content_of(relative).size()) << kind << " " << query;
            // A preview body stops at 65536 bytes while size tells the whole length: 500000 for
            // LATIN_BIG.
            EXPECT_TRUE(preview["ok"]["body"] == content_of(relative).substr(0, 65536))
                << kind << " " << query << ": previewed another file";
        }
        EXPECT_EQ(found, expected) << kind << " " << query;
    }

    // The walk lists the tree in the background: wait until it is complete.
    void wait_for_walk(HostProcess& host) {
        // The hits are dropped; the search is made to set the walk going.
        host.call("locate", {{"query", "x"}, {"sources", {"files"}}});
        for (int i = 0; i < 1000; ++i) {
            // The answer is a pair of entry count and completion flag. 1000 rounds of 10 ms give
            // the walk about 10 s.
            if (host.call("place_progress", {{"path", tree.path()}})["ok"][1] == true) return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the walk never completed";
    }

    // path_text replaces only what is invalid, so a result equal to its input means valid UTF-8. A
    // name with a real U+FFFD passes.
    static bool is_valid_utf8_text(const std::string& bytes) { return path_text(bytes) == bytes; }

    void expect_every_word_finds_its_files(HostProcess& host, const char* kind) {
        // The queries also fix how matching works: "archiv" finds the file inside the folder
        // through its path, "one .txt" needs both words but not next to each other, and letter
        // case is ignored beyond ASCII, down to the capital sharp s.
        const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
            {"big", {LATIN_BIG, REAL_FFFD}},
            {"inside-latin", {IN_LATIN_FOLDER}},
            {"archiv", {LATIN_FOLDER, IN_LATIN_FOLDER}},
            {"one .txt", {ONE_FE, ONE_FF}},
            {"break", {LINE_FEED}},
            {"line", {LINE_FEED}},
            {"\xC4\xB0stanbul", {ISTANBUL}},
            {"stra\xC3\x9F"
             "e",
             {STRASSE}},
            {"STRA\xE1\xBA\x9E"
             "E",
             {STRASSE}},  // capital sharp s
            {"kelvin", {KELVIN}},
            {"caf", {LATIN_CAFE, CAFE_COPY}},
        };
        for (const auto& [query, expected] : cases)
            expect_found_and_previewed(host, query, expected, kind);
    }

    // The tree holds just the files under test; the database, the Trash and the fake program go to
    // dir, so they cannot turn up among the tree's hits or scan entries.
    TempDir dir;
    TempDir tree;
};

TEST_F(RawPaths, EveryNameIsFoundAndPreviewedThroughTheWalk) {
    HostProcess host(walk_environment());
    wait_for_walk(host);
    expect_every_word_finds_its_files(host, "walk");
}

TEST_F(RawPaths, EveryNameIsFoundAndPreviewedThroughTheIndex) {
    if (!platform::find_program("plocate", platform::program_search_path()) ||
        !platform::find_program("updatedb", platform::program_search_path()))
        GTEST_SKIP() << "plocate is not installed (scripts/deps.sh test installs it)";
    // No wait here: updatedb has finished before the host starts, unlike the walk, which runs in
    // the background.
    HostProcess host(index_environment());
    expect_every_word_finds_its_files(host, "index");
}

TEST_F(RawPaths, APlaceWithALatin1NameIsSearchedAndWalked) {
    HostProcess host(walk_environment());
    wait_for_walk(host);
    Json hits = file_hits(host, "archiv");
    Json folder;
    for (const auto& hit : hits)
        if (exact_bytes(hit, "p", "pb") == tree / LATIN_FOLDER) folder = hit;
    ASSERT_TRUE(folder.is_object()) << hits.dump();

    Json scope = {{"path", folder["p"]}, {"path_bytes", folder["pb"]}, {"indexed", false}};
    file_hits(host, "inside", {{"scope", scope}});  // starts the place's walk
    Json progress;
    for (int i = 0; i < 1000; ++i) {
        progress = host.call("place_progress", path_args(folder, "p", "pb"));
        if (progress["ok"][1] == true) break;
        std::this_thread::sleep_for(10ms);
    }
    // One entry, inside-latin.txt; the place itself is not counted.
    EXPECT_EQ(progress["ok"], Json::array({1, true})) << progress.dump();
    Json inside = file_hits(host, "inside", {{"scope", scope}});
    ASSERT_EQ(inside.size(), 1u) << inside.dump();
    EXPECT_EQ(exact_bytes(inside[0], "p", "pb"), tree / IN_LATIN_FOLDER);

    // The text alone names a folder that does not exist; a form that is not this text's is refused.
    Json by_text = host.call("locate", {{"query", "inside"},
                                        {"sources", {"files"}},
                                        {"scope", {{"path", folder["p"]}, {"indexed", false}}}});
    EXPECT_EQ(by_text["ok"]["hits"], Json::array()) << by_text.dump();
    // The bytes name a real folder, but the text beside them is another path, so the call fails
    // instead of choosing one.
    Json mismatched = host.call(
        "locate",
        {{"query", "inside"},
         {"sources", {"files"}},
         {"scope",
          {{"path", tree / "elsewhere"}, {"path_bytes", folder["pb"]}, {"indexed", false}}}});
    EXPECT_EQ(mismatched["err"], MISMATCHED_EXACT_FORM) << mismatched.dump();
}

TEST_F(RawPaths, PreviewRefusesAFormThatDoesNotNameOneFile) {
    HostProcess host(walk_environment());
    const std::string shown = path_text(tree / ONE_FE);
    // The text of a Latin-1 name is not that file: it names nothing.
    EXPECT_EQ(host.call("preview", {{"path", shown}})["err"],
              "cannot open: No such file or directory");
    EXPECT_EQ(
        host.call("preview", {{"path", shown},
                              {"path_bytes", escape_path_bytes(tree / ONE_FE)}})["ok"]["body"],
        "the one with FE");
    EXPECT_EQ(host.call("preview", {{"path", shown}, {"path_bytes", tree / "one%G0.txt"}})["err"],
              DAMAGED_EXACT_FORM);
    // Both files exist and both forms are well formed; they just name different files.
    EXPECT_EQ(host.call("preview", {{"path", path_text(tree / CAFE_COPY)},
                                    {"path_bytes", escape_path_bytes(tree / ONE_FE)}})["err"],
              MISMATCHED_EXACT_FORM);
}

// The file a clean-up list shows is the file that moves: the Latin-1 big file is moved and the
// one that really holds U+FFFD stays; the Latin-1 copy of a duplicate pair moves as well.
TEST_F(RawPaths, CleanUpMovesExactlyTheFileItListed) {
    HostProcess host(walk_environment());
    Json scan = host.call("cleanup_scan", {{"path", tree.path()}});
    ASSERT_TRUE(scan.contains("ok")) << scan.dump();
    Json latin_big, latin_cafe, cafe_copy;
    // Entries are told apart by exact bytes, because the texts of LATIN_BIG and REAL_FFFD are
    // equal and a match by text could pick the wrong one.
    std::set<std::string> largest;
    for (const auto& entry : scan["ok"]["largest"]) {
        const std::string bytes = exact_bytes(entry, "path", "path_bytes");
        largest.insert(bytes);
        if (bytes == tree / LATIN_BIG) latin_big = entry;
    }
    EXPECT_TRUE(largest.contains(tree / REAL_FFFD));
    ASSERT_TRUE(latin_big.is_object()) << scan.dump();
    EXPECT_EQ(latin_big["size"], 500000);
    EXPECT_EQ(latin_big["name"], path_text(LATIN_BIG));
    ASSERT_EQ(scan["ok"]["groups"].size(), 1u) << scan.dump();
    for (const auto& entry : scan["ok"]["groups"][0]["files"]) {
        const std::string bytes = exact_bytes(entry, "path", "path_bytes");
        if (bytes == tree / LATIN_CAFE) latin_cafe = entry;
        if (bytes == tree / CAFE_COPY) cafe_copy = entry;
    }
    ASSERT_TRUE(latin_cafe.is_object() && cafe_copy.is_object()) << scan.dump();

    Json cafe_item = path_args(latin_cafe, "path", "path_bytes");
    // Names the copy that stays. Its name is plain ASCII, so the text alone is exact.
    cafe_item["keep"] = cafe_copy["path"];
    Json moved = host.call("cleanup_trash",
                           {{"items", {path_args(latin_big, "path", "path_bytes"), cafe_item}}});
    ASSERT_TRUE(moved.contains("ok")) << moved.dump();
    EXPECT_EQ(moved["ok"]["skipped"], Json::array()) << moved.dump();
    // 500000 for the big file and 300000 for the duplicate.
    EXPECT_EQ(moved["ok"]["freed"], 800000);
    EXPECT_EQ(moved["ok"]["moved"], Json::array({latin_big["path"], latin_cafe["path"]}));
    // The two lists run in parallel and in the order of the request: each entry here is the exact
    // form of the entry at the same position in moved.
    EXPECT_EQ(moved["ok"]["moved_bytes"],
              Json::array({latin_big["path_bytes"], latin_cafe["path_bytes"]}));

    EXPECT_FALSE(testing::exists_no_follow(tree / LATIN_BIG));
    EXPECT_FALSE(testing::exists_no_follow(tree / LATIN_CAFE));
    EXPECT_EQ(testing::read_whole(tree / REAL_FFFD), content_of(REAL_FFFD));
    EXPECT_EQ(testing::read_whole(tree / CAFE_COPY), CAFE_CONTENT);
    EXPECT_EQ(testing::read_whole(dir / "data/Trash/files/" + LATIN_BIG), content_of(LATIN_BIG));
    EXPECT_EQ(testing::read_whole(dir / "data/Trash/files/" + LATIN_CAFE), CAFE_CONTENT);

    // The text of a Latin-1 name alone is that text's own bytes: no scanned file, nothing moves.
    const std::string shown = path_text(tree / ONE_FE);
    // The scan above is still the latest and lists this file under its real bytes, so the refusal
    // is due to the name alone.
    Json by_text = host.call("cleanup_trash", {{"items", {{{"path", shown}}}}});
    EXPECT_EQ(by_text["ok"]["moved"], Json::array()) << by_text.dump();
    EXPECT_EQ(by_text["ok"]["skipped"],
              Json::array({Json::array({shown, "not part of the latest scan"})}));
    EXPECT_EQ(testing::read_whole(tree / ONE_FE), content_of(ONE_FE));
}

// With no file manager on the bus, the folder that holds the exact file is handed to xdg-open.
TEST_F(RawPaths, RevealShowsTheFolderOfTheExactFile) {
    const std::string log = dir / "xdg-open.log";
    // Writes to a .part file and renames it, so the log appears only once it is complete and the
    // wait below cannot read half a path.
    testing::write_script(dir / "bin/xdg-open",
                          "printf '%s' \"$1\" > \"$FAKE_LOG.part\"\n"
                          "mv \"$FAKE_LOG.part\" \"$FAKE_LOG\"\n");
    // The fake xdg-open comes first in PATH; /usr/bin and /bin stay for mv. The bus address points
    // to a socket that does not exist.
    HostProcess host({"HOME=" + tree.path(), "PATH=" + (dir / "bin") + ":/usr/bin:/bin",
                      "LOCATE_PATH=", "FAKE_LOG=" + log,
                      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus")});
    const std::string file = tree / IN_LATIN_FOLDER;
    Json refused = host.call("reveal", {{"path", path_text(file)}});
    EXPECT_EQ(refused["err"], "that location no longer exists") << refused.dump();
    Json shown =
        host.call("reveal", {{"path", path_text(file)}, {"path_bytes", escape_path_bytes(file)}});
    EXPECT_TRUE(shown.contains("ok")) << shown.dump();
    // xdg-open may still be running when the answer arrives, so the log is awaited for up to 20 s.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!testing::exists_no_follow(log) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    // The script's printf adds no line feed, so the log is the raw path and nothing else.
    EXPECT_EQ(testing::read_whole(log), tree / LATIN_FOLDER);
}

// Two Trash items whose names differ in one invalid byte have two ids, and each restores itself.
TEST(RawPathsTrash, ItemsOneByteApartRestoreThemselves) {
    testing::TrashHome home;
    const auto& dir = home.dir();
    testing::make_folders(dir / "first");
    testing::make_folders(dir / "second");
    // The file in the Trash carries the raw byte in its name, while the info text writes it as
    // %FF.
    testing::put_trash_item(
        home.trash(), "dup\xFF-report.txt",
        testing::info_text(dir / "first/dup%FF-report.txt", "2024-05-01T08:00:00"), "first item");
    testing::put_trash_item(
        home.trash(), "dup\xFE-report.txt",
        testing::info_text(dir / "second/dup%FE-report.txt", "2024-05-02T08:00:00"), "second item");
    HostProcess host(home.environment());
    Json answer = host.call("locate", {{"query", "report"}, {"sources", {"trash"}}});
    Json hits = answer["ok"]["hits"];
    ASSERT_EQ(hits.size(), 2u) << answer.dump();
    EXPECT_NE(hits[0]["id"], hits[1]["id"]);
    Json first;
    for (const auto& hit : hits)
        if (exact_bytes(hit, "p", "pb") == dir / "first/dup\xFF-report.txt") first = hit;
    ASSERT_TRUE(first.is_object()) << hits.dump();

    Json restored = host.call("trash_restore", {{"ids", {first["id"]}}});
    ASSERT_EQ(restored["ok"], Json::array({first["p"]})) << restored.dump();
    EXPECT_EQ(testing::read_whole(dir / "first/dup\xFF-report.txt"), "first item");
    // A restore by shown name could have taken the neighbour, which must still be in the Trash.
    EXPECT_FALSE(testing::exists_no_follow(dir / "second/dup\xFE-report.txt"));
    EXPECT_EQ(testing::read_whole(home.trash() + "/files/dup\xFE-report.txt"), "second item");
}

}  // namespace
}  // namespace sorvane
