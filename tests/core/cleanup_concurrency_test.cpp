#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "cleanup/latest_scan.hpp"
#include "cleanup/move_copies.hpp"
#include "cleanup/run_scan.hpp"
#include "cleanup/scan_progress.hpp"
#include "lib/forget.hpp"
#include "platform/trash.hpp"
#include "support/fixture.hpp"
#include "support/trash_fixture.hpp"

namespace sorvane {
namespace {

// A scan runs over and over while another thread stops it, forgets everything, polls the
// progress and asks the latest scan; every scan ends with its answer or "stopped".
TEST(CleanupScanConcurrency, StopForgetAndProgressDuringScans) {
    testing::TempDir dir;
    const std::string content(300000, 'q');
    for (int folder = 0; folder < 8; ++folder) {
        for (int i = 0; i < 40; ++i)
            dir.file("d" + std::to_string(folder) + "/f" + std::to_string(i), "x");
        dir.file("d" + std::to_string(folder) + "/big", content);
    }
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        for (int round = 0; !done.load(); ++round) {
            if (round % 3 == 0) stop_scan();
            if (round % 5 == 0) forget_everything();
            (void)progress_snapshot();
            (void)latest_scan().contains(dir / "d0/big");
            std::this_thread::yield();
        }
    });
    int finished = 0, stopped = 0;
    for (int i = 0; i < 60; ++i) {
        auto result = run_scan(dir.path());
        if (result) {
            ++finished;
            EXPECT_EQ(result->files, 8u * 41u);
        } else {
            ++stopped;
            EXPECT_EQ(result.error(), "stopped");
        }
        EXPECT_EQ(scan_progress().phase.load(), 3);
    }
    done = true;
    interrupter.join();
    EXPECT_EQ(finished + stopped, 60);
}

TEST(CleanupScanConcurrency, ForgetEmptiesTheLatestScan) {
    testing::TempDir dir;
    const std::string file = dir.file("f", "x");
    ASSERT_TRUE(run_scan(dir.path()));
    ASSERT_TRUE(latest_scan().contains(file));
    forget_everything();
    EXPECT_FALSE(latest_scan().contains(file));
    EXPECT_TRUE(scan_progress().stop.load());
    // The next scan clears the stop flag and runs normally.
    EXPECT_TRUE(run_scan(dir.path()));
    EXPECT_TRUE(latest_scan().contains(file));
}

// Two calls in flight, each moving one copy of a pair and keeping the other: whichever moves
// first, the other must find its kept copy gone and stay. Run many times, since the window is
// small; a slow Trash (the pause before each real move) widens it.
TEST(CleanupTrashConcurrency, ARacingPairOfMovesAlwaysLeavesOneCopy) {
    testing::TrashHome home;
    const std::string content(20000, 'c');
    const MoveToTrash slow_move = [](const std::string& path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return platform::move_to_trash(path);
    };
    int both_moved = 0;
    for (int run = 0; run < 200; ++run) {
        const std::string a = home.dir().file("pair" + std::to_string(run) + "/a.bin", content);
        const std::string b = home.dir().file("pair" + std::to_string(run) + "/b.bin", content);
        latest_scan().replace({a, b});
        TrashResult first, second;
        std::thread one([&] { first = move_copies({{a, b}}, slow_move); });
        std::thread two([&] { second = move_copies({{b, a}}, slow_move); });
        one.join();
        two.join();
        const std::size_t moved = first.moved.size() + second.moved.size();
        EXPECT_EQ(moved, 1u) << "run " << run;
        if (moved == 2) ++both_moved;
        EXPECT_TRUE(testing::exists_no_follow(a) || testing::exists_no_follow(b)) << "run " << run;
    }
    EXPECT_EQ(both_moved, 0);
    latest_scan().clear();
}

}  // namespace
}  // namespace sorvane
