/*
 * Moves files into the Trash and checks the result in two ways: by looking at the files/ and info/
 * folders, and by asking trash-cli, an independent program, to list or restore what was moved. The
 * tests start with a TrashHome, whose trash path is where items from the home side are expected.
 * The last two tests use a second volume, whose items must land in a trash on that volume, and
 * they skip when the volume cannot be set up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "platform/trash.hpp"
#include "platform/trash_info.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using platform::move_to_trash;
using testing::exists_no_follow;
using testing::quoted;
using testing::read_whole;
using testing::run_command;
using testing::TrashHome;

// Standard error is dropped, so warnings do not get into the text that the tests search.
std::string listed_by_trash_cli() {
    return run_command("trash-list 2>/dev/null").out;
}

TEST(TrashMove, TrashCliListsAndRestoresWhatSorvaneMovedIn) {
    TrashHome home;
    // Control bytes, an invalid UTF-8 byte and no final newline show that the content is moved as
    // it is. The name below adds a space, a percent sign and ü, which the info file has to escape.
    const std::string content = "first line\n\x01\x02 binary \xff tail";
    const std::string origin = home.dir().file("docs/a b%ü.txt", content);
    const std::time_t before = std::time(nullptr);

    auto moved = move_to_trash(origin);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(*moved, home.trash() + "/files/a b%ü.txt");
    EXPECT_FALSE(exists_no_follow(origin));
    EXPECT_EQ(read_whole(*moved), content);

    const std::string listing = listed_by_trash_cli();
    // The space before and the newline after the path make it match as the end of a line and not
    // as part of a longer path.
    EXPECT_NE(listing.find(" " + origin + "\n"), std::string::npos) << listing;
    // trash-cli prints the deletion date as local time, as it reads it from the info file.
    const std::string stamp = platform::format_deletion_date(before).replace(10, 1, " ");
    // Position 10 is the T between date and time, so 2024-01-15T13:00:00 is searched as 2024-01-15
    // 13:00:00. This second stamp covers a clock that passed a full second between the reading
    // taken before the move and the move itself.
    const std::string later = platform::format_deletion_date(before + 1).replace(10, 1, " ");
    EXPECT_TRUE(listing.find(stamp) != std::string::npos ||
                listing.find(later) != std::string::npos)
        << listing;

    // The echoed 0 answers the prompt of trash-restore by choosing the first item in its list, and
    // naming the docs folder narrows that list to what came from there.
    auto restored =
        run_command("echo 0 | trash-restore " + quoted(home.dir() / "docs") + " >/dev/null 2>&1");
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(read_whole(origin), content);
    EXPECT_FALSE(exists_no_follow(*moved));
    EXPECT_EQ(listed_by_trash_cli().find(origin), std::string::npos);
}

TEST(TrashMove, SameNamesAndOrphanItemsGetFreeNames) {
    TrashHome home;
    const std::string first = home.dir().file("one/report.pdf", "1");
    const std::string second = home.dir().file("two/report.pdf", "2");
    const std::string third = home.dir().file("three/report.pdf", "3");
    // An item left in files/ without its info file holds the second name.
    testing::write_file(home.trash() + "/files/report.2.pdf", "orphan");
    testing::make_folders(home.trash() + "/info");

    auto a = move_to_trash(first);
    auto b = move_to_trash(second);
    auto c = move_to_trash(third);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    // The number goes before the extension and counts up from 2. report.pdf is free for the first
    // file, report.2.pdf is held by the orphan, so the second file gets report.3.pdf and the third
    // report.4.pdf.
    EXPECT_EQ(*a, home.trash() + "/files/report.pdf");
    EXPECT_EQ(*b, home.trash() + "/files/report.3.pdf");
    EXPECT_EQ(*c, home.trash() + "/files/report.4.pdf");
    EXPECT_EQ(read_whole(home.trash() + "/files/report.2.pdf"), "orphan");
    // An info file left from trying the occupied name would give the orphan an origin it did not
    // come from.
    EXPECT_FALSE(exists_no_follow(home.trash() + "/info/report.2.pdf.trashinfo"));
    EXPECT_EQ(read_whole(*b), "2");

    const std::string listing = listed_by_trash_cli();
    for (const auto& path : {first, second, third})
        EXPECT_NE(listing.find(" " + path + "\n"), std::string::npos) << listing;
}

TEST(TrashMove, FoldersLinksAndLongNamesMoveWhole) {
    TrashHome home;
    const std::string folder = home.dir().folder("project");
    home.dir().file("project/inner/deep.txt", "deep");
    // The target does not exist, so the move has to act on the link itself. The checks below do
    // not follow links for the same reason: a following check would report the moved link as
    // absent.
    const std::string link = home.dir().link("dangling", home.dir() / "nowhere");
    const std::string long_name = home.dir().file(std::string(250, 'n') + ".txt", "long");

    for (const auto& path : {folder, link, long_name}) {
        auto moved = move_to_trash(path);
        ASSERT_TRUE(moved.ok()) << moved.error();
        EXPECT_FALSE(exists_no_follow(path));
        EXPECT_TRUE(exists_no_follow(*moved));
        // The info file adds the ten bytes of .trashinfo to the stored name, and 255 bytes is the
        // usual limit for one name. The original has 254 bytes and would reach 264, so it must be
        // stored under a name of at most 245 bytes.
        EXPECT_LE(std::filesystem::path(*moved).filename().string().size() + 10, 255u);
    }
    EXPECT_EQ(read_whole(home.trash() + "/files/project/inner/deep.txt"), "deep");
    const std::string listing = listed_by_trash_cli();
    // The full name is still listed, because the origin comes from the info file and not from the
    // shortened name.
    EXPECT_NE(listing.find(" " + long_name + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" " + link + "\n"), std::string::npos) << listing;
}

TEST(TrashMove, RelativePathsAreTakenFromTheCurrentFolder) {
    TrashHome home;
    const std::string origin = home.dir().file("here/file.txt", "x");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(home.dir() / "here");
    auto moved = move_to_trash("file.txt");
    // The current folder belongs to the whole process. It is put back before the assertion, which
    // returns on failure and would leave later tests running in a folder that is about to be
    // removed.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(moved.ok()) << moved.error();
    // The move was asked for with a bare name, yet the info file must hold the absolute path, or a
    // restore would depend on the folder it is started from.
    EXPECT_NE(read_whole(home.trash() + "/info/file.txt.trashinfo").find("Path=" + origin + "\n"),
              std::string::npos);
}

TEST(TrashMove, RefusalsNameTheOperationAndTheReason) {
    TrashHome home;
    const std::string missing = home.dir() / "gone.txt";
    // This file is moved first so that its new place can serve below as a path that is already in
    // the Trash.
    const std::string in_trash = home.dir().file("x.txt");
    auto moved = move_to_trash(in_trash);
    ASSERT_TRUE(moved.ok());

    struct Case {
        std::string path;
        std::string text;
    };
    // The missing paths end in the system's own error text, while the other four have a reason
    // worded by the program. The data folder contains the Trash, so moving it there would put a
    // folder inside itself.
    const Case cases[] = {
        {missing, "Could not move “" + missing + "” to the Trash: No such file or directory"},
        {home.dir() / "no/such/folder/f", "Could not move “" + (home.dir() / "no/such/folder/f") +
                                              "” to the Trash: No such file or directory"},
        {"", "Could not move “” to the Trash: no path was given"},
        {"/", "Could not move “/” to the Trash: it does not name one file or folder"},
        {*moved, "Could not move “" + *moved + "” to the Trash: it is already in the Trash"},
        {home.dir() / "data", "Could not move “" + (home.dir() / "data") +
                                  "” to the Trash: the Trash itself is inside it"},
    };
    for (const auto& c : cases) {
        auto result = move_to_trash(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error(), c.text);
    }
    EXPECT_TRUE(exists_no_follow(*moved));
}

TEST(TrashMove, AFailedRenameLeavesNoInfoFileBehind) {
    TrashHome home;
    const std::string origin = home.dir().file("locked/keep.txt", "keep");
    // An immutable folder refuses the rename even to root; skip where the file system has no such
    // flag.
    if (run_command("chattr +i " + (home.dir() / "locked") + " 2>/dev/null").status != 0)
        GTEST_SKIP() << "chattr +i is not supported on this file system";
    auto moved = move_to_trash(origin);
    // The flag comes off before the assertions, since a failed one returns at once and the folder
    // could then not be deleted.
    run_command("chattr -i " + (home.dir() / "locked"));
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(),
              "Could not move “" + origin + "” to the Trash: Operation not permitted");
    // The failed move leaves the file in its place and both trash folders present but empty, so no
    // info file describes an item that is not there.
    EXPECT_EQ(read_whole(origin), "keep");
    EXPECT_TRUE(std::filesystem::is_empty(home.trash() + "/info"));
    EXPECT_TRUE(std::filesystem::is_empty(home.trash() + "/files"));
}

TEST(TrashMove, HomeTrashIsCreatedPrivate) {
    TrashHome home;
    ASSERT_TRUE(move_to_trash(home.dir().file("f.txt")).ok());
    for (const auto& folder : {home.trash(), home.trash() + "/files", home.trash() + "/info"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        // The mask keeps the nine permission bits. 0700 lets the owner alone list or enter the
        // folders, and that must hold for both subfolders as well as the trash itself.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

TEST(TrashMoveVolume, AFileOnAnotherVolumeGoesToThatVolumesTrash) {
    testing::TrashHome home;
    // Declared after home, so it is destroyed first, while the folder it was given still exists.
    testing::SecondVolume volume(home.dir());
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string origin = volume.path() + "/sub/on volume.txt";
    testing::write_file(origin, "volume bytes");

    auto moved = platform::move_to_trash(origin);
    ASSERT_TRUE(moved.ok()) << moved.error();
    // The folder name ends in the numeric user id: user 1000 gets .Trash-1000.
    const std::string trash = volume.path() + "/.Trash-" + std::to_string(getuid());
    EXPECT_EQ(*moved, trash + "/files/on volume.txt");
    EXPECT_FALSE(testing::exists_no_follow(home.trash()));  // never copied into the home trash
    // The volume's trash records the path relative to the volume's top.
    EXPECT_NE(testing::read_whole(trash + "/info/on volume.txt.trashinfo")
                  .find("\nPath=sub/on%20volume.txt\n"),
              std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(trash.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string listing = testing::run_command("trash-list 2>/dev/null").out;
    EXPECT_NE(listing.find(" " + origin + "\n"), std::string::npos) << listing;
    EXPECT_EQ(testing::run_command("echo 0 | trash-restore " + testing::quoted(volume.path()) +
                                   " >/dev/null 2>&1")
                  .status,
              0);
    EXPECT_EQ(testing::read_whole(origin), "volume bytes");
}

// Three moves meet three states of .Trash at the top of the volume: a folder without the sticky
// bit, the same folder with it, and a link to that folder. The second state alone leads to
// .Trash/$uid, and the others fall back to .Trash-$uid.
TEST(TrashMoveVolume, AStickySharedTrashIsUsedOnlyWhenItIsSafe) {
    testing::TrashHome home;
    testing::SecondVolume volume(home.dir());
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string uid = std::to_string(getuid());
    const std::string shared = volume.path() + "/.Trash";

    // Without the sticky bit the shared folder is not trusted: the private .Trash-$uid is used.
    testing::make_folders(shared);
    chmod(shared.c_str(), 0777);
    auto first = platform::move_to_trash(testing::file_at(volume.path() + "/a.txt"));
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, volume.path() + "/.Trash-" + uid + "/files/a.txt");
    // The rejected folder must not even gain a subfolder for the user.
    EXPECT_FALSE(testing::exists_no_follow(shared + "/" + uid));

    // The leading 1 is the sticky bit. In a folder open to everyone it keeps users from renaming
    // or removing entries that belong to others.
    chmod(shared.c_str(), 01777);
    auto second = platform::move_to_trash(testing::file_at(volume.path() + "/b.txt"));
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(*second, shared + "/" + uid + "/files/b.txt");

    // A link in place of the shared folder is never followed.
    std::filesystem::rename(shared, volume.path() + "/real-shared");
    // The rename kept the sticky bit on the target, so a check that followed the link would accept
    // it.
    std::filesystem::create_directory_symlink(volume.path() + "/real-shared", shared);
    auto third = platform::move_to_trash(testing::file_at(volume.path() + "/c.txt"));
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_EQ(*third, volume.path() + "/.Trash-" + uid + "/files/c.txt");
}

}  // namespace
}  // namespace sorvane
