#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "cleanup/latest_scan.hpp"
#include "cleanup/run_scan.hpp"
#include "cleanup/scan_progress.hpp"
#include "lib/forget.hpp"
#include "support/fixture.hpp"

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

}  // namespace
}  // namespace sorvane
