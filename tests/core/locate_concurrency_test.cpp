/*
 * Stress tests for searches that overlap with each other and with forget. The first sends 100
 * locate calls through dispatch and counts the answers under a mutex until all have arrived. The
 * second lets four threads search one growing walk directly through search_walk, while forget is
 * dispatched in between.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <condition_variable>
#include <mutex>

#include <thread>

#include "base/tokens.hpp"
#include "lib/bridge.hpp"
#include "sources/files/walk_search.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::TempDir;

// 100 searches in flight at once, with forget called between them: every call is answered, and
// nothing crashes or deadlocks (this suite also runs under ThreadSanitizer).
TEST(LocateConcurrency, HundredSearchesWithForgetBetween) {
    TempDir dir;
    for (int i = 0; i < 300; ++i)
        dir.file("d" + std::to_string(i % 17) + "/report-" + std::to_string(i) + ".txt");
    // Unscoped searches walk the fixture, not a real home.
    testing::ScopedEnvironment environment("HOME", dir.path());
    std::mutex lock;
    std::condition_variable done;
    int answered = 0;
    int failed = 0;
    for (int i = 0; i < 100; ++i) {
        Json args = {{"query", "report " + std::to_string(i % 10)},
                     {"sources", {"files", "history", "proc", "trash"}},
                     {"scope", {{"path", dir.path()}, {"indexed", false}}}};
        // Searches 0, 3, 6 and so on up to 99 lose their scope, so 34 unscoped and 66 scoped
        // searches are mixed.
        if (i % 3 == 0) args.erase("scope");
        dispatch("locate", std::move(args), [&](Result<Json> answer) {
            std::lock_guard guard(lock);
            if (!answer.ok()) ++failed;
            ++answered;
            // Notifying while the lock is held keeps the test from seeing the hundredth answer and
            // destroying the condition variable before this call is over.
            done.notify_all();
        });
        if (i % 10 == 0) {
            dispatch("forget", Json::object(), [](Result<Json>) {});
            dispatch("place_progress", {{"path", dir.path()}}, [](Result<Json>) {});
            dispatch("cleanup_progress", Json::object(), [](Result<Json>) {});
        }
    }
    std::unique_lock guard(lock);
    // The predicate is tested before waiting, so answers that came earlier are not missed. The
    // time limit turns a deadlock into a failure.
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(120), [&] { return answered == 100; }));
    EXPECT_EQ(failed, 0);
}

// A walker adding batches while searches read and forget drops everything.
TEST(WalkConcurrency, SearchesReadWhileTheWalkGrows) {
    TempDir dir;
    for (int i = 0; i < 3000; ++i)
        dir.file("f" + std::to_string(i % 40) + "/name" + std::to_string(i));
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                Tokens tokens = make_tokens("name1");
                auto found = search_walk(dir.path(), tokens, 1600);
                // How many paths come back depends on how far the walk has got, so only the match
                // itself is checked; an empty result passes.
                for (const auto& path : found) ASSERT_NE(path.find("name1"), std::string::npos);
                // Rounds 0, 20 and 40 forget, so each reader does it three times.
                if (round % 20 == 0) dispatch("forget", Json::object(), [](Result<Json>) {});
            }
        });
    for (auto& reader : readers) reader.join();
}

}  // namespace
}  // namespace sorvane
