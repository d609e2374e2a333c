/*
 * Scans a folder in a host process, asks it to move chosen copies to the Trash, and checks the
 * disk as well as the answer. HOME and XDG_DATA_HOME point into the test's own temporary folder,
 * so the Trash lies there too. The scan has to come first, since a path outside the latest scan is
 * skipped. One kept file is then changed without the host being told, so that the move relying on
 * it is refused. File counts and fingerprints show that the chosen copies were moved and not
 * deleted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

std::string read_all(const std::string& path) {
    // A file that cannot be opened reads as an empty string, with no error raised.
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Lines of a shell command's output.
std::vector<std::string> output_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char line[4096];
    // fgets takes at most 4095 characters at a time, so a longer line would come back as several
    // entries.
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

// A short stand-in for a file's content: its size and a hash of its bytes.
std::string fingerprint(const std::string& content) {
    // std::hash promises equal values only within one run of the program, which is enough here
    // because fingerprints are made and compared in the same run.
    return std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string>{}(content));
}

// The fingerprint of every regular file below `root`, links not followed.
std::multiset<std::string> contents_below(const std::string& root) {
    // A multiset keeps an entry for each equal file; a plain set would fold the copies into one
    // and hide a lost one.
    std::multiset<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink())
            out.insert(fingerprint(read_all(entry.path())));
    return out;
}

TEST(CleanupTrashHost, MovesCheckedCopiesIntoTheTrashAndDeletesNothing) {
    TempDir home;
    const std::string data = home.folder("data");
    const std::string tree = home.folder("tree");
    const std::string content(300000, 'd');
    const std::string a = home.file("tree/a", content);
    const std::string b = home.file("tree/sub/b", content);
    const std::string c = home.file("tree/sub/c", content);
    const std::string edited = home.file("tree/edited", std::string(400000, 'e'));
    const std::string keep_of_edited = home.file("tree/sub/edited", std::string(400000, 'e'));
    const std::string alone = home.file("tree/alone", "large list");
    const std::string self = home.file("tree/self", "self");
    HostProcess host({"HOME=" + home.path(), "XDG_DATA_HOME=" + data});
    ASSERT_TRUE(host.call("cleanup_scan", {{"path", tree}}).contains("ok"));
    {
        // Opening for reading and writing together keeps the old bytes, so one byte changes and
        // the size stays at 400000. With out alone the file would be cut to nothing.
        std::fstream file(keep_of_edited, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100000);  // outside the sampled windows, same size
        file.put('!');
    }
    const auto before = contents_below(home.path());

    // An item is either an object with path and keep or a two-element array in that same order.
    // Both forms are mixed here, along with a null keep and a file named as its own copy to keep.
    Json answer = host.call("cleanup_trash",
                            {{"items", Json::array({{{"path", b}, {"keep", a}},
                                                    Json::array({c, a}),
                                                    {{"path", edited}, {"keep", keep_of_edited}},
                                                    {{"path", alone}, {"keep", nullptr}},
                                                    Json::array({self, self})})}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    // b and c free 300000 bytes each and "large list" frees 10, so freed is 600010.
    EXPECT_EQ(
        answer["ok"].dump(),
        Json({{"moved", {b, c, alone}},
              {"skipped",
               Json::array(
                   {Json::array({edited, "no longer an exact copy of the file being kept"}),
                    Json::array({self, "the copy to keep was also chosen, so this one stays"})})},
              {"freed", 2 * 300000 + 10}})
            .dump());

    for (const auto& path : {b, c, alone}) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(read_all(a), content);
    // Seven files become ten: a move keeps the count as it was, and each of the three moves adds
    // its info file.
    EXPECT_EQ(contents_below(home.path()).size(), before.size() + 3);  // plus three info files
    std::multiset<std::string> trashed = contents_below(data + "/Trash/files");
    EXPECT_EQ(trashed, (std::multiset<std::string>{fingerprint(content), fingerprint(content),
                                                   fingerprint("large list")}));

    std::set<std::string> listed;
    for (const auto& line : output_lines("HOME='" + home.path() + "' XDG_DATA_HOME='" + data +
                                         "' trash-list 2>/dev/null")) {
        // A trash-list line is a date, a time and a path, so the path starts after the second
        // space. In a line with no space, npos + 1 wraps to 0, the second search fails as well,
        // and the line is passed over.
        const auto at = line.find(' ', line.find(' ') + 1);
        if (at != std::string::npos && line.compare(at + 1, tree.size(), tree) == 0)
            listed.insert(line.substr(at + 1));
    }
    // This also fails where trash-list is not installed: its error text is discarded and the set
    // stays empty.
    EXPECT_EQ(listed, (std::set<std::string>{b, c, alone}));

    // Asking again for a moved path: it left the latest scan.
    Json again = host.call("cleanup_trash", {{"items", Json::array({Json::array({b, a})})}});
    EXPECT_EQ(again["ok"]["skipped"][0][1], "not part of the latest scan");
    EXPECT_EQ(host.call("cleanup_trash", {{"items", Json::array()}})["ok"].dump(),
              R"({"moved":[],"skipped":[],"freed":0})");
    EXPECT_EQ(host.call("cleanup_trash", {{"items", {{"path", a}}}})["err"],
              "invalid args `items` for command `cleanup_trash`: invalid type: a map, expected a "
              "sequence");
}

}  // namespace
}  // namespace sorvane
