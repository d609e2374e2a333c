/*
 * Checks how the list of places is built and described. volume_of matches a path to a mounted
 * volume, and fill_volume_info uses a volume list to add size and file system to places.
 * list_places combines the home folder, cloud folders and drives, and drive_places reduces a mount
 * table to the drives worth showing. Most tests pass in made-up volumes or mount entries, while
 * the last one reads a real mount table.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lib/place.hpp"
#include "lib/places.hpp"
#include "lib/volume_info.hpp"
#include "platform/mounts.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using platform::MountEntry;
using platform::Volume;
using testing::TempDir;

// Joins label and kind, so that one comparison checks both as well as the order.
std::vector<std::string> labels(const std::vector<Place>& places) {
    std::vector<std::string> out;
    for (const auto& place : places) out.push_back(place.label + "|" + place.kind);
    return out;
}

TEST(VolumeMatch, LongestMountPointPrefixWinsComponentByComponent) {
    std::vector<Volume> volumes{{"/", 1, 1, "ext4"},
                                {"/data", 2, 2, "xfs"},
                                {"/data/inner", 3, 3, "btrfs"},
                                {"/data", 4, 4, "ext4"}};  // remounted later: equal length wins
    struct Case {
        const char* path;
        const char* mount;
        std::uint64_t total;
    };
    // A prefix counts only up to a component boundary: /datax/y falls back to "/" and /data/innerx
    // to /data. A trailing slash makes no difference.
    for (const auto& c : std::vector<Case>{{"/home/me", "/", 1},
                                           {"/data", "/data", 4},
                                           {"/data/x/y", "/data", 4},
                                           {"/datax/y", "/", 1},
                                           {"/data/inner/z", "/data/inner", 3},
                                           {"/data/inner/", "/data/inner", 3},
                                           {"/data/innerx", "/data", 4}}) {
        const Volume* found = volume_of(c.path, volumes);
        ASSERT_NE(found, nullptr) << c.path;
        EXPECT_EQ(found->mount_point, c.mount) << c.path;
        EXPECT_EQ(found->total, c.total) << c.path;
    }
    EXPECT_EQ(volume_of("relative", volumes), nullptr);
}

TEST(VolumeInfo, FillsFiguresAndLeavesOutWhatIsMissing) {
    std::vector<Place> places{picked_folder_place("/data/a"), picked_folder_place("/empty/x"),
                              picked_folder_place("/other")};
    // Three outcomes: /data gets all figures, /empty reports a total of 0 and so keeps only its
    // file system name, and /other has no matching volume and gains nothing.
    fill_volume_info(places, [] {
        return std::vector<Volume>{{"/data", 100, 40, "ext4"}, {"/empty", 0, 0, "vfat"}};
    });
    EXPECT_EQ(place_json(places[0]).dump(),
              R"({"label":"a","kind":"folder","path":"/data/a","indexed":false,)"
              R"("total":100,"free":40,"fs":"ext4"})");
    EXPECT_EQ(place_json(places[1]).dump(),
              R"({"label":"x","kind":"folder","path":"/empty/x","indexed":false,"fs":"vfat"})");
    EXPECT_EQ(place_json(places[2]).dump(),
              R"({"label":"other","kind":"folder","path":"/other","indexed":false})");
}

TEST(VolumeInfo, SlowVolumeListIsAbandonedAtTheDeadline) {
    std::vector<Place> places{picked_folder_place("/data/a")};
    auto started = std::chrono::steady_clock::now();
    // This list takes longer than the call may wait, so the lambda is still running when
    // fill_volume_info returns. It captures nothing and so cannot touch the test's locals.
    fill_volume_info(places, [] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return std::vector<Volume>{{"/", 100, 40, "ext4"}};
    });
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(places[0].total || places[0].free || places[0].fs);
    // The lower bound shows that the list was given time to arrive; the upper one lies below the 3
    // seconds of sleep, so the call cannot have waited for it.
    EXPECT_GE(waited, std::chrono::milliseconds(390));
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
}

TEST(PickedFolder, LabelIsTheLastComponentOrTheWholeRoot) {
    EXPECT_EQ(picked_folder_place("/home/me/Photos").label, "Photos");
    EXPECT_EQ(picked_folder_place("/home/me/Photos/").label, "Photos");
    EXPECT_EQ(picked_folder_place("/").label, "/");
}

class PlacesHome : public ::testing::Test {
  protected:
    testing::ScopedEnvironment environment;
};

TEST_F(PlacesHome, CloudFoldersInTableOrderOnlyWhenTheyAreFolders) {
    TempDir home;
    // A plain file named Dropbox must not be listed. The folders are made in another order than
    // expected below, so creation order cannot produce the result.
    home.file("Dropbox", "a file, not a folder");
    home.folder("pCloudDrive");
    home.folder("Google Drive");
    home.link("MEGA", home / "Google Drive");  // links are followed
    // The target does not exist, so this link leads to no folder and OneDrive stays out.
    home.link("OneDrive", home / "missing");
    environment.set("HOME", home.path());
    auto places = list_places({});
    EXPECT_EQ(labels(places),
              (std::vector<std::string>{"Your home folder|home", "Google Drive|cloud",
                                        "pCloud|cloud", "MEGA|cloud"}));
    EXPECT_EQ(places[2].path, home / "pCloudDrive");
    for (const auto& place : places) EXPECT_TRUE(place.indexed);
}

TEST_F(PlacesHome, WithoutHomeOnlyDrivesAreListed) {
    // Without HOME there is no base for the home entry or for the cloud folders, so both
    // disappear.
    environment.unset("HOME");
    auto places = list_places({{"/", "ext4", "/dev/sda1"}});
    EXPECT_EQ(labels(places), (std::vector<std::string>{"Drive /|drive"}));
    EXPECT_TRUE(places[0].indexed);
}

TEST(DrivePlaces, LocalVolumesRootFirstWithoutBootSnapRuntimeOrVirtualMounts) {
    // Real folders, because a mount whose root cannot be read is left out.
    TempDir mounts;
    std::string data = mounts.folder("data");
    std::string snapshot = mounts.folder("loop");
    std::string share = mounts.folder("share");
    // Type rules out proc, squashfs, nfs4 and tmpfs, while /run and /run/user are dropped for
    // their place despite being ext4. The zfs entry stays although its source is not a /dev path.
    // The root is third here but must come out first.
    std::vector<MountEntry> entries{
        {"/proc", "proc", "proc"},
        {data, "ext4", "/dev/sdb1"},
        {"/", "btrfs", "/dev/nvme0n1p2"},
        {snapshot, "squashfs", "/dev/loop3"},
        {share, "nfs4", "server:/export"},
        {"/run", "ext4", "/dev/sdc1"},
        {"/run/user", "ext4", "/dev/sdc2"},
        {mounts / "gone", "ext4", "/dev/sdd1"},  // its root cannot be read
        {data, "ext4", "/dev/sdb1"},             // mounted twice: listed once
        {"/tmp", "tmpfs", "tmpfs"},
        {"/home", "zfs", "rpool/home"},
    };
    auto drives = drive_places(entries);
    EXPECT_EQ(labels(drives), (std::vector<std::string>{"Drive /|drive", "Drive " + data + "|drive",
                                                        "Drive /home|drive"}));
    EXPECT_TRUE(drives[0].indexed);
    EXPECT_FALSE(drives[1].indexed);
}

// A bind mount, or a second mount of one device, is the same file system with the same figures:
// listed once, by its root-folder mount, whatever order the table gives.
TEST(DrivePlaces, EachFileSystemIsListedOnce) {
    TempDir mounts;
    const std::string data = mounts.folder("data");
    const std::string bound = mounts.folder("bound");
    const std::string other = mounts.folder("other");
    // The last two fields are the mounted root inside the file system and the device number.
    // Device 8:17 appears as bound with root /projects and as data with root "/", so data is kept
    // although it comes later; on 8:2 the mount at "/" wins over other.
    std::vector<MountEntry> entries{
        {bound, "ext4", "/dev/sdb1", "/projects", "8:17"},  // a bind mount listed first
        {"/", "ext4", "/dev/sda2", "/", "8:2"},
        {data, "ext4", "/dev/sdb1", "/", "8:17"},
        {other, "ext4", "/dev/sda2", "/srv/share", "8:2"},  // a bind mount of the root's volume
    };
    EXPECT_EQ(labels(drive_places(entries)),
              (std::vector<std::string>{"Drive /|drive", "Drive " + data + "|drive"}));
}

// The mount table's root field, read from a real bind mount in a private mount namespace.
TEST(DrivePlaces, ABindMountInTheMountTableIsNotAnotherDrive) {
    TempDir dir;
    const std::string volume = dir.folder("volume");
    const std::string bound = dir.folder("bound");
    // The new namespace gives the test its own mount table, and marking everything private keeps
    // its mounts from spreading to the system. Both need privileges, so a refusal skips the test.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
    if (mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting is not allowed here: " << std::strerror(errno);
    // Made after mounting, since a folder created earlier would be hidden beneath the tmpfs.
    testing::make_folders(volume + "/inside");
    ASSERT_EQ(mount((volume + "/inside").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    std::vector<MountEntry> ours;
    // Each entry is a copy, because its type and source are changed below.
    for (auto mount : platform::read_mounts()) {
        if (mount.mount_point != volume && mount.mount_point != bound) continue;
        // Shown as a disk volume, so that only the root and device fields tell the two apart.
        mount.fs_type = "ext4";
        mount.source = "/dev/sdz1";
        ours.push_back(mount);
    }
    // Both mounts are detached before the checks, so a failed assertion below cannot leave them in
    // place. The entries were already copied, so nothing more is needed from the table.
    umount2(bound.c_str(), MNT_DETACH);
    umount2(volume.c_str(), MNT_DETACH);
    ASSERT_EQ(ours.size(), 2u);
    // The table lists the volume first and its bind mount second. Both share one device number,
    // and only the root field shows that the second is a folder inside the first.
    EXPECT_EQ(ours[1].root, "/inside");
    EXPECT_EQ(ours[0].device, ours[1].device);
    EXPECT_EQ(labels(drive_places(ours)), std::vector<std::string>{"Drive " + volume + "|drive"});
}

}  // namespace
}  // namespace sorvane
