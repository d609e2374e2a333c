// A volume someone else controls (a USB stick, a share) with a planted Trash, and a bind mount of
// the home file system: nothing is ever moved off its volume, and nothing is copied.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/tokens.hpp"
#include "platform/trash.hpp"
#include "sources/bin/bin_source.hpp"
#include "sources/bin/trash_restore_command.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

using testing::exists_no_follow;
using testing::info_text;
using testing::put_trash_item;
using testing::TrashHome;

const std::string DATE = "2024-01-01T00:00:00";

std::string own_trash(const std::string& volume) {
    return volume + "/.Trash-" + std::to_string(getuid());
}

// The ids of the bin items whose origin lies below `folder`.
std::vector<std::string> ids_below(const std::string& folder) {
    std::vector<std::string> ids;
    auto hits = bin_source({"trash"}, make_tokens(""));
    EXPECT_TRUE(hits.ok());
    if (!hits) return ids;
    for (const auto& hit : *hits)
        if (hit.p.rfind(folder + "/", 0) == 0) ids.push_back(*hit.id);
    return ids;
}

ino_t inode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

TEST(TrashVolume, ATrashWhoseFilesOrInfoIsALinkIsNeverUsed) {
    TrashHome home;
    testing::SecondVolume volume(home.dir());
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string victim = home.dir().file("home-docs/victim.txt", "the user's own file");
    const std::string trash = own_trash(volume.path());
    testing::make_folders(trash + "/info");
    // files/ points into the home folder, docs/ too: restoring would move victim.txt in home.
    ASSERT_EQ(symlink((home.dir() / "home-docs").c_str(), (trash + "/files").c_str()), 0);
    ASSERT_EQ(symlink((home.dir() / "home-docs").c_str(), (volume.path() + "/docs").c_str()), 0);
    testing::write_file(trash + "/info/victim.txt.trashinfo", info_text("docs/moved_here", DATE));
    EXPECT_EQ(ids_below(volume.path()), std::vector<std::string>{});

    // Nor is it used to move a file of the volume into it.
    const std::string file = testing::file_at(volume.path() + "/mine.txt", "on the stick");
    auto moved = platform::move_to_trash(file);
    EXPECT_FALSE(moved.ok());
    EXPECT_TRUE(exists_no_follow(file));
    EXPECT_TRUE(exists_no_follow(victim));
    EXPECT_FALSE(exists_no_follow(home.dir() / "home-docs/moved_here"));

    // info/ as a link to a folder elsewhere is refused the same way.
    ASSERT_EQ(unlink((trash + "/files").c_str()), 0);
    testing::make_folders(trash + "/files");
    testing::write_file(trash + "/files/item", "x");
    put_trash_item(home.dir() / "elsewhere", "item", info_text("docs/item", DATE));
    ASSERT_EQ(rename((trash + "/info").c_str(), (volume.path() + "/old-info").c_str()), 0);
    ASSERT_EQ(symlink((home.dir() / "elsewhere/info").c_str(), (trash + "/info").c_str()), 0);
    EXPECT_EQ(ids_below(volume.path()), std::vector<std::string>{});
}

TEST(TrashVolume, AnItemIsNeverRestoredThroughALinkOffItsVolume) {
    TrashHome home;
    testing::SecondVolume volume(home.dir());
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string home_docs = home.dir().folder("home-docs");
    const std::string trash = own_trash(volume.path());
    put_trash_item(trash, "moved_here", info_text("docs/moved_here", DATE), "from the stick");
    put_trash_item(trash, "fine", info_text("real/fine", DATE), "also from the stick");
    testing::make_folders(volume.path() + "/real");
    ASSERT_EQ(symlink(home_docs.c_str(), (volume.path() + "/docs").c_str()), 0);
    // A link that stays on the drive: the kernel would rename through it, into a folder of
    // someone who shares the drive (a home folder on a shared file system).
    const std::string owners = volume.path() + "/users/someone";
    testing::make_folders(owners);
    ASSERT_EQ(symlink(owners.c_str(), (volume.path() + "/inside").c_str()), 0);
    put_trash_item(trash, "planted", info_text("inside/planted", DATE), "also planted");

    const auto ids = ids_below(volume.path());
    ASSERT_EQ(ids.size(), 3u);
    for (const std::string name : {"moved_here", "planted"}) {
        const std::string linked = trash + "/files/" + name;
        ASSERT_NE(std::find(ids.begin(), ids.end(), linked), ids.end()) << name;
        auto refused = restore_items({linked});
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(), "Your system would not restore it: Could not put “" + name +
                                       "” back: its way back goes through a link or onto another "
                                       "drive, and a volume's items stay on their volume");
        EXPECT_TRUE(exists_no_follow(linked)) << name;
    }
    EXPECT_FALSE(exists_no_follow(home_docs + "/moved_here"));
    EXPECT_FALSE(exists_no_follow(owners + "/planted"));

    // An item whose way back stays on the volume goes back as before, the same file.
    const ino_t inode = inode_of(trash + "/files/fine");
    ASSERT_TRUE(restore_items({trash + "/files/fine"}).ok());
    EXPECT_EQ(inode_of(volume.path() + "/real/fine"), inode);
}

TEST(TrashVolume, AFileReachedThroughABindMountGoesToThatMountsTrash) {
    TrashHome home;
    testing::SecondVolume volume(home.dir());  // for the private mount namespace it makes
    if (!volume.skip_reason().empty()) GTEST_SKIP() << volume.skip_reason();
    const std::string source = home.dir().folder("bound-source");
    const std::string bound = home.dir().folder("bound");
    ASSERT_EQ(mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    const std::string file = testing::file_at(bound + "/report.txt", "through the bind mount");
    const ino_t inode = inode_of(file);

    auto moved = platform::move_to_trash(file);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(*moved, own_trash(bound) + "/files/report.txt");
    EXPECT_FALSE(exists_no_follow(file));
    EXPECT_EQ(inode_of(*moved), inode);  // renamed, never copied
    // And it can be put back from there.
    const auto ids = ids_below(bound);
    ASSERT_EQ(ids, std::vector<std::string>{*moved});
    ASSERT_TRUE(restore_items(ids).ok());
    EXPECT_EQ(inode_of(file), inode);
    umount2(bound.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace sorvane
