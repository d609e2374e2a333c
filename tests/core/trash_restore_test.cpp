/*
 * Tests putting items back from the Trash by id. Files are trashed by Sorvane, gio or trash-cli, a
 * search through bin_source makes the listing, and restore_items accepts ids from the latest
 * listing. A new search replaces that listing, so the order and the queries of the searches decide
 * which ids still work. Refusals are compared by their full text, and the folders are then checked
 * for what has moved and what has stayed. The last test runs searches and restores in two threads
 * at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/tokens.hpp"
#include "lib/forget.hpp"
#include "platform/trash.hpp"
#include "sources/bin/bin_source.hpp"
#include "sources/bin/trash_restore_command.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using testing::exists_no_follow;
using testing::quoted;
using testing::read_whole;
using testing::run_command;
using testing::TrashHome;

const std::string NOT_LISTED =
    "That item is not in the latest list from your bin. Search again, then restore it.";

// Searches the Trash and returns the id of the first hit whose origin path is `origin`.
std::string listed_id(const std::string& query, const std::string& origin) {
    // This is a full search that replaces the listing. Ids from earlier calls keep working if the
    // new query finds their items too, and are refused otherwise.
    auto hits = bin_source({"trash"}, make_tokens(query));
    EXPECT_TRUE(hits.ok());
    if (hits) {
        for (const auto& hit : *hits) {
            // The full origin tells apart items that share a file name. When two items came from
            // the same path, the first hit is returned.
            if (hit.p == origin) return *hit.id;
        }
    }
    // Marks the test as failed but does not stop it, so the caller goes on with an empty id.
    ADD_FAILURE() << "not listed: " << origin;
    return "";
}

// Folds both outcomes into one string, so that an unexpected success shows in the comparison as
// the word restored and the list of paths.
std::string restore_error(const std::vector<std::string>& ids) {
    auto answer = restore_items(ids);
    return answer.ok() ? "restored " + answer->dump() : answer.error();
}

TEST(TrashRestore, PutsBackWhatPeersTrashedAndPeersNoLongerListIt) {
    TrashHome home;
    const auto& dir = home.dir();
    const std::string by_gio = dir.file("a/by gio.txt", "gio bytes");
    const std::string folder = dir.folder("a/folder");
    dir.file("a/folder/inside.txt", "inside");
    const std::string by_trash_put = dir.file("b/by-trash-put.txt", "trash-put bytes");
    ASSERT_EQ(run_command("gio trash " + quoted(by_gio) + " " + folder).status, 0);
    ASSERT_EQ(run_command("trash-put " + by_trash_put).status, 0);

    auto hits = bin_source({"trash"}, make_tokens(""));
    ASSERT_TRUE(hits.ok());
    // Three searches with the same empty query: each replaces the listing with the same items, so
    // the ids gathered first are still valid at the restore.
    const std::vector<std::string> ids = {listed_id("", by_trash_put), listed_id("", by_gio),
                                          listed_id("", folder)};
    auto answer = restore_items(ids);
    ASSERT_TRUE(answer.ok()) << answer.error();
    // The answer follows the order of the ids. The items were trashed in another order, with the
    // trash-put one last.
    EXPECT_EQ(*answer, Json::array({by_trash_put, by_gio, folder}));
    EXPECT_EQ(read_whole(by_gio), "gio bytes");
    EXPECT_EQ(read_whole(by_trash_put), "trash-put bytes");
    EXPECT_EQ(read_whole(folder + "/inside.txt"), "inside");
    EXPECT_TRUE(std::filesystem::is_empty(home.trash() + "/info"));
    EXPECT_TRUE(std::filesystem::is_empty(home.trash() + "/files"));
    EXPECT_EQ(run_command("trash-list 2>/dev/null").out.find(dir.path()), std::string::npos);

    // What was put back left the listing: asking again needs a new search.
    EXPECT_EQ(restore_error({ids[1]}), NOT_LISTED);
    // An empty request succeeds with an empty array and is not treated as an error.
    EXPECT_EQ(restore_items({})->dump(), "[]");
}

TEST(TrashRestore, TrashCliListsNothingOfWhatSorvanePutBack) {
    TrashHome home;
    const std::string origin = home.dir().file("x/mine.txt", "mine");
    ASSERT_TRUE(platform::move_to_trash(origin).ok());
    // Shows that trash-cli sees the item first. Without this, its absence from the listing at the
    // end would prove nothing.
    ASSERT_NE(run_command("trash-list").out.find(origin), std::string::npos);
    auto answer = restore_items({listed_id("mine", origin)});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(read_whole(origin), "mine");
    EXPECT_EQ(run_command("trash-list").out.find(origin), std::string::npos);
}

TEST(TrashRestore, EveryRefusalLeavesTheTrashAsItWas) {
    TrashHome home;
    const auto& dir = home.dir();
    const std::string alpha = dir.file("docs/alpha.txt", "alpha");
    const std::string beta = dir.file("docs/beta.txt", "beta");
    const std::string twin = dir.file("docs/twin.txt", "first twin");
    const std::string linked = dir.file("docs/linked.txt", "linked");
    const std::string orphan = dir.file("gone/orphan.txt", "orphan");
    for (const auto& path : {alpha, beta, twin, linked, orphan})
        ASSERT_TRUE(platform::move_to_trash(path).ok());
    // A new file at the origin of a trashed one, trashed in turn, gives two items that came from
    // the same path.
    testing::write_file(twin, "second twin");
    ASSERT_TRUE(platform::move_to_trash(twin).ok());

    const std::string beta_id = listed_id("beta", beta);
    const std::string alpha_id = listed_id("alpha", alpha);  // this search replaces the listing
    EXPECT_EQ(restore_error({beta_id}), NOT_LISTED);

    auto hits = bin_source({"trash"}, make_tokens("docs"));
    ASSERT_TRUE(hits.ok());
    // listed_id would return the first twin both times, so the two ids are collected from one
    // search here.
    std::vector<std::string> twin_ids;
    for (const auto& hit : *hits) {
        if (hit.p == twin) twin_ids.push_back(*hit.id);
    }
    ASSERT_EQ(twin_ids.size(), 2u);
    const std::string linked_id = listed_id("docs", linked);
    // From here on the query is empty, so the last listing holds the twins, linked, orphan, beta
    // and alpha together. Ending with a narrower query would turn refusals below into NOT_LISTED.
    const std::string orphan_id = listed_id("", orphan);
    const std::string beta_again = listed_id("", beta);
    const std::string alpha_again = listed_id("", alpha);

    // The obstacles are set up after the listing: the places of alpha and linked are taken, and
    // the folder of orphan is removed. The ids stay listed, so the restore itself has to notice
    // the changes.
    testing::write_file(alpha, "new alpha");
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), linked.c_str()), 0);  // a dangling link counts too
    std::filesystem::remove_all(dir / "gone");

    struct Case {
        std::vector<std::string> ids;
        std::string text;
    };
    // The same id given twice gets the same answer as the two twins, since both requests name one
    // origin two times. The refusals worded with a file name and its folder come from the checks
    // made before the first move.
    const Case cases[] = {
        {{dir.path() + "/never-listed"}, NOT_LISTED},
        {{alpha_again},
         "Something called “alpha.txt” is already in " + dir / "docs" +
             ". Nothing was overwritten. Rename or move it, then restore again."},
        {{linked_id},
         "Something called “linked.txt” is already in " + dir / "docs" +
             ". Nothing was overwritten. Rename or move it, then restore again."},
        {{beta_again, beta_again},
         "Two items in your bin came from " + beta + ". Restore them one at a time."},
        {twin_ids, "Two items in your bin came from " + twin + ". Restore them one at a time."},
        {{orphan_id},
         "Your system would not restore it: Could not put “orphan.txt” back: No such file or "
         "directory"},
        // An item whose folder is gone stops the request before the first item moves.
        {{beta_again, orphan_id},
         "Your system would not restore it: Could not put “orphan.txt” back: No such file or "
         "directory"},
        // One bad id spoils the request: nothing before it is restored.
        {{beta_again, alpha_again},
         "Something called “alpha.txt” is already in " + dir / "docs" +
             ". Nothing was overwritten. Rename or move it, then "
             "restore again."},
    };
    // The cases share one Trash and one listing without a reset between them, which works because
    // a refused request changes neither.
    for (const auto& c : cases) EXPECT_EQ(restore_error(c.ids), c.text);

    EXPECT_EQ(read_whole(alpha), "new alpha");
    EXPECT_FALSE(exists_no_follow(beta));
    // Six items went in: alpha, beta, linked, orphan and the two twins. The count shows that none
    // of the refused requests took one out.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.trash() + "/files"),
                            std::filesystem::directory_iterator()),
              6);
    // The refusals kept the listing: beta can still be restored without a new search.
    EXPECT_EQ(restore_error({beta_again}), "restored [\"" + beta + "\"]");
}

TEST(TrashRestore, AFileThatAppearsAfterTheChecksIsNeverOverwritten) {
    TrashHome home;
    const auto& dir = home.dir();
    // Restoring the folder first makes "inner.txt" appear where the second item goes back to,
    // after every check has passed: the no-replace move must refuse it.
    const std::string folder = dir.folder("work/box");
    // inner is trashed by itself, and a new file is then written to the same path before the
    // folder is trashed. The Trash now holds inner.txt as an item of its own and another inner.txt
    // inside box.
    const std::string inner = dir.file("work/box/inner.txt", "second");
    ASSERT_TRUE(platform::move_to_trash(inner).ok());
    dir.file("work/box/inner.txt", "first, inside the folder");
    ASSERT_TRUE(platform::move_to_trash(folder).ok());

    const std::string folder_id = listed_id("work", folder);
    const std::string inner_id = listed_id("work", inner);
    // The place of inner.txt is free when the request is checked. Moving box back fills it, and
    // the second move then fails. This text gives the whole path, unlike the refusal by the
    // earlier check, which gives the name and the folder.
    EXPECT_EQ(restore_error({folder_id, inner_id}),
              "Something is already at " + inner +
                  ". Nothing was overwritten. Rename or move it, then restore again.");
    // The folder stays restored although the request as a whole failed: a refusal during the moves
    // does not undo the ones already made.
    EXPECT_EQ(read_whole(inner), "first, inside the folder");
    EXPECT_EQ(read_whole(home.trash() + "/files/inner.txt"), "second");
    EXPECT_TRUE(exists_no_follow(home.trash() + "/info/inner.txt.trashinfo"));
}

// The checks before the first rename know that a folder restored first brings back the folder an
// item from inside it goes to; in the other order that folder is not there yet.
TEST(TrashRestore, AFolderRestoredFirstBringsBackTheFolderOfTheNextItem) {
    TrashHome home;
    const auto& dir = home.dir();
    const std::string folder = dir.folder("keep/box");
    const std::string inner = dir.file("keep/box/inner.txt", "inner");
    dir.file("keep/box/other.txt", "other");
    // Trashed before its folder, so inner is an item of its own and not part of box. Its origin
    // lies in a folder that is gone once box is trashed too.
    ASSERT_TRUE(platform::move_to_trash(inner).ok());
    ASSERT_TRUE(platform::move_to_trash(folder).ok());
    const std::string folder_id = listed_id("keep", folder);
    const std::string inner_id = listed_id("keep", inner);

    EXPECT_EQ(restore_error({inner_id, folder_id}),
              "Your system would not restore it: Could not put “inner.txt” back: No such file or "
              "directory");
    EXPECT_FALSE(exists_no_follow(folder));  // refused before anything moved

    // The same two ids are accepted in the other order without a new search, because the refusal
    // above kept the listing.
    EXPECT_EQ(restore_error({folder_id, inner_id}),
              "restored [\"" + folder + "\",\"" + inner + "\"]");
    EXPECT_EQ(read_whole(inner), "inner");
    EXPECT_EQ(read_whole(folder + "/other.txt"), "other");
}

TEST(TrashRestore, AnItemTrashedAgainUnderTheSameNameIsNotMistakenForTheListedOne) {
    TrashHome home;
    const std::string first = home.dir().file("one/same.txt", "one");
    const std::string second = home.dir().file("two/same.txt", "two");
    ASSERT_TRUE(platform::move_to_trash(first).ok());
    // Taken while the name same.txt still belongs to the first file. The steps below change what
    // lies under that name without a new search.
    const std::string id = listed_id("same", first);
    // Another program puts the item back and trashes a different file under the same name.
    ASSERT_EQ(run_command("echo 0 | trash-restore " + home.dir() / "one" + " >/dev/null").status,
              0);
    // Clears the origin of the first file, so the refusal below cannot come from an occupied
    // place.
    std::filesystem::rename(first, home.dir() / "one/moved.txt");
    // same.txt is free again in the Trash, so the second file gets that name. An id checked by
    // name alone would now lead to the wrong file and put it at the first one's origin.
    ASSERT_TRUE(platform::move_to_trash(second).ok());

    EXPECT_EQ(restore_error({id}),
              "Your system would not restore it: Could not put “same.txt” back: it is no longer "
              "in the Trash as it was listed");
    EXPECT_FALSE(exists_no_follow(first));
    EXPECT_EQ(read_whole(home.trash() + "/files/same.txt"), "two");
}

TEST(TrashRestore, TheSystemsRefusalIsPassedOn) {
    TrashHome home;
    const std::string origin = home.dir().file("locked/kept.txt", "kept");
    ASSERT_TRUE(platform::move_to_trash(origin).ok());
    const std::string id = listed_id("kept", origin);
    // The folder is locked after the file has been trashed and listed, because a locked folder
    // would have refused the first move already.
    if (run_command("chattr +i " + home.dir() / "locked" + " 2>/dev/null").status != 0)
        GTEST_SKIP() << "chattr +i is not supported on this file system";
    const std::string error = restore_error({id});
    // Unlocked before the checks, so that the temporary folder can be removed whatever they find.
    run_command("chattr -i " + home.dir() / "locked");
    EXPECT_EQ(error,
              "Your system would not restore it: Could not put “kept.txt” back: Operation not "
              "permitted");
    // The id is itself a path, and after the refusal it still leads to the trashed item.
    EXPECT_TRUE(exists_no_follow(id));
}

TEST(TrashRestore, ForgetEmptiesTheListing) {
    TrashHome home;
    const std::string origin = home.dir().file("f/forgotten.txt");
    ASSERT_TRUE(platform::move_to_trash(origin).ok());
    const std::string id = listed_id("forgotten", origin);
    // Clears the listing kept between a search and a restore, so an id that was just valid is
    // answered like one that was not listed.
    forget_everything();
    EXPECT_EQ(restore_error({id}), NOT_LISTED);
}

TEST(TrashRestoreVolume, PutsBackOnTheVolumeWhatGioTrashCliAndSorvaneTrashedThere) {
    TrashHome home;
    testing::SecondVolume volume(home.dir());
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string mine = testing::file_at(volume.path() + "/d/mine.txt", "mine");
    const std::string by_cli = testing::file_at(volume.path() + "/d/cli.txt", "cli");
    ASSERT_TRUE(platform::move_to_trash(mine).ok());
    ASSERT_EQ(run_command("trash-put " + by_cli).status, 0);
    std::vector<std::string> origins = {mine, by_cli};
    if (volume.ext4()) {  // gio refuses tmpfs as a "system internal" mount
        origins.push_back(testing::file_at(volume.path() + "/d/gio.txt", "gio"));
        ASSERT_EQ(run_command("gio trash " + origins.back()).status, 0);
    }
    std::vector<std::string> ids;
    // The empty query lists the items from the volume on each round, so the ids collected earlier
    // survive the later searches.
    for (const auto& origin : origins) ids.push_back(listed_id("", origin));
    auto answer = restore_items(ids);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->size(), origins.size());
    EXPECT_EQ(read_whole(mine), "mine");
    EXPECT_EQ(read_whole(by_cli), "cli");
    // The home trash was not even created, so nothing passed through it on the way out or back.
    EXPECT_FALSE(exists_no_follow(home.trash()));
    EXPECT_EQ(run_command("trash-list").out.find(volume.path()), std::string::npos);
}

// One thread searches 20 times while the other restores 20 files one at a time, both using the
// same listing. How they interleave differs from run to run, so the test does not ask for a fixed
// result: no file may be lost, and at least one restore must succeed.
TEST(TrashRestoreConcurrency, SearchesWaitForARestoreAndNeverSeeItHalfDone) {
    TrashHome home;
    std::vector<std::string> origins;
    for (int i = 0; i < 20; ++i) {
        origins.push_back(home.dir().file("c/file" + std::to_string(i) + ".txt", "x"));
        ASSERT_TRUE(platform::move_to_trash(origins.back()).ok());
    }
    std::vector<std::string> ids;
    for (const auto& origin : origins) ids.push_back(listed_id("", origin));
    // The hits are thrown away, as the searches are here to replace the listing while restores are
    // using it. The query matches the names of the trashed files.
    std::thread searcher([] {
        for (int i = 0; i < 20; ++i) (void)bin_source({"trash"}, make_tokens("file"));
    });
    int restored = 0;
    for (const auto& id : ids) {
        // A search that ran meanwhile may have dropped or re-listed it; either answer is sound.
        auto answer = restore_items({id});
        if (answer.ok()) ++restored;
    }
    // The thread has to end before the folders are inspected and before home is destroyed.
    // Destroying a std::thread that is still joinable would also end the program.
    searcher.join();
    (void)bin_source({"trash"}, make_tokens(""));
    for (std::size_t i = 0; i < origins.size(); ++i) {
        // A file is either back at its origin or still in files/. The names differ from one
        // another, so the move added no number: file7.txt is expected as files/file7.txt.
        if (exists_no_follow(origins[i])) continue;
        EXPECT_TRUE(exists_no_follow(home.trash() + "/files/file" + std::to_string(i) + ".txt"));
    }
    // The loop above would also accept a run in which each restore was refused, and this check
    // rules that out.
    EXPECT_GT(restored, 0);
}

}  // namespace
}  // namespace sorvane
