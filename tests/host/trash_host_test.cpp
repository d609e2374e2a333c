/*
 * Trashes two files with two different command-line tools, then asks a core host process to list
 * and restore them. HostProcess carries each call, and the TrashHome supplies the folder and the
 * environment the host runs in. The order of calls matters: a restore takes ids from a search, and
 * the test checks that a later search or a forget makes earlier ids unusable.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/host_process.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::quoted;
using testing::read_whole;
using testing::run_command;
using testing::TrashHome;

// Keeps the host's order but drops hits outside the fixture folder, so other trashed items cannot
// change the counts. The added slash stops /tmp/a from matching /tmp/ab/x.
Json trash_hits(HostProcess& host, const std::string& query, const std::string& fixture) {
    Json answer = host.call("locate", {{"query", query}, {"sources", {"trash"}}, {"limit", 400}});
    EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"]["errors"], Json::array());
    Json mine = Json::array();
    for (const auto& hit : answer["ok"]["hits"]) {
        if (hit["p"].get<std::string>().rfind(fixture + "/", 0) == 0) mine.push_back(hit);
    }
    return mine;
}

TEST(HostTrash, ListsAndRestoresTheTrashSharedWithGioAndTrashCli) {
    TrashHome home;
    const auto& dir = home.dir();
    const std::string by_gio = dir.file("photos/Beach Day.jpg", "jpeg bytes");
    const std::string by_cli = dir.file("letters/beach letter.txt", "dear");
    ASSERT_EQ(run_command("gio trash " + quoted(by_gio)).status, 0);
    ASSERT_EQ(run_command("trash-put " + quoted(by_cli)).status, 0);
    // Trash dates have a resolution of one second, so two quick deletions could tie. Dates a day
    // apart make the order certain.
    testing::set_deletion_date(home.trash() + "/info/Beach Day.jpg.trashinfo",
                               "2024-05-01T08:00:00");
    testing::set_deletion_date(home.trash() + "/info/beach letter.txt.trashinfo",
                               "2024-05-02T08:00:00");
    HostProcess host(home.environment());

    Json everything = trash_hits(host, "", dir.path());
    ASSERT_EQ(everything.size(), 2u) << everything.dump();
    EXPECT_EQ(everything[0]["p"], by_cli);  // newest first
    EXPECT_EQ(everything[1]["n"], "Beach Day.jpg");
    EXPECT_EQ(everything[1]["src"], "Trash");
    EXPECT_EQ(everything[1]["s"], "trash");
    EXPECT_EQ(everything[1]["z"], 10);

    // Both names contain "beach"; only this file has "photos" in its original folder, and the
    // capitals must not matter.
    Json photos = trash_hits(host, "BEACH photos", dir.path());
    ASSERT_EQ(photos.size(), 1u);
    Json restored = host.call("trash_restore", {{"ids", {photos[0]["id"]}}});
    ASSERT_EQ(restored["ok"], Json::array({by_gio})) << restored.dump();
    EXPECT_EQ(read_whole(by_gio), "jpeg bytes");
    EXPECT_EQ(run_command("trash-list").out.find(by_gio), std::string::npos);
    EXPECT_NE(run_command("trash-list").out.find(by_cli), std::string::npos);

    // The letter was listed by the first search only; the second one replaced the listing.
    Json stale = host.call("trash_restore", {{"ids", {everything[0]["id"]}}});
    EXPECT_EQ(stale["err"],
              "That item is not in the latest list from your bin. Search again, then restore it.");
    // A new search makes the letter's id current again, so the refusal that follows is due to
    // forget.
    Json letter = trash_hits(host, "letter", dir.path());
    host.call("forget");
    EXPECT_EQ(host.call("trash_restore", {{"ids", {letter[0]["id"]}}})["err"], stale["err"]);
    EXPECT_TRUE(host.call("trash_restore", Json::object()).contains("err"));
}

}  // namespace
}  // namespace sorvane
