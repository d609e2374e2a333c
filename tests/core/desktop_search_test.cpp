/*
 * Checks the desktop search from the order of hits to the text shown for them, and then the
 * handling of overlapping searches. The first tests build hits by hand and compare scores and
 * order, the id that carries a hit out and back, and the line, file, name and icon of each kind of
 * hit. The concurrency tests use a `Desk` that holds searches open until told to let go, so a test
 * can see what `NewestSearch` answers while work is still running. Their waits for an answer or a
 * start give up after 20 seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/tokens.hpp"
#include "base/unicode.hpp"
#include "lib/desktop_search.hpp"
#include "lib/hit_text.hpp"
#include "lib/page_order.hpp"
#include "lib/result_id.hpp"
#include "lib/result_look.hpp"

namespace sorvane {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t NOW = 1'800'000'000'000;
constexpr std::int64_t DAY = 86'400'000;

// A path without a slash is its own name: `rfind` then gives `npos`, and adding 1 wraps to 0. The
// time `t` stays unset, so no recency is added to the score.
Hit file(const std::string& path, std::optional<std::string> kind = std::nullopt) {
    Hit hit;
    hit.n = path.substr(path.rfind('/') + 1);
    hit.p = path;
    hit.s = "files";
    hit.src = "This computer";
    hit.k = std::move(kind);
    return hit;
}

Hit page(const std::string& title, const std::string& url) {
    Hit hit;
    hit.n = title;
    hit.p = "Chrome › Default › " + url;
    hit.s = "history";
    hit.src = "Browser history";
    hit.k = "web";
    hit.url = url;
    return hit;
}

// Takes the hits by value, so the caller's list keeps its order, and returns their paths, since
// several hits can share one name.
std::vector<std::string> names_in_order(Hits hits, const std::string& query, double weight = 60) {
    Tokens tokens = make_tokens(query);
    sort_as_page(hits, tokens, weight, NOW);
    std::vector<std::string> names;
    for (const auto& hit : hits) names.push_back(hit.p);
    return names;
}

TEST(PageOrder, ScoresAsTheWindowsListDoes) {
    struct Case {
        Hit hit;
        const char* query;
        double score;
    };
    Hit recent = file("/a/budget");
    recent.t = NOW;
    Hit old = file("/a/budget");
    old.t = NOW - 120 * DAY;
    Hit binned = page("Budget", "https://x/");
    binned.s = "trash";
    binned.t = NOW;
    // The sums read as name match, minus 4 per path part, plus 20 for a file. `/a/budget` has two
    // parts: 1000 - 8 + 20 = 1012. With 17 parts the cost would be 68 but stops at 60, and a
    // hidden folder costs 180 more. After 120 days 60 / e, about 22, of the recency is left.
    const std::vector<Case> cases = {
        // The name: equal, starting with, holding the words together, holding them apart, neither.
        {file("/a/budget"), "budget", 1000 - 8 + 20},
        {file("/a/Budget 2026.ods"), "BUDGET 2026", 600 - 8 + 20},
        {file("/a/old budget 2026"), "budget 2026", 420 - 8 + 20},
        {file("/a/2026 budget"), "budget 2026", 260 - 8 + 20},
        {file("/budget/a.txt"), "budget", 100 - 8 + 20},
        // Folders get no file bonus; hidden paths and depth cost.
        {file("/a/budget", "folder"), "budget", 1000 - 8},
        {file("/home/u/.cache/budget"), "budget", 1000 - 180 - 16 + 20},
        {file("/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/budget"), "budget", 1000 - 60 + 20},
        // Recency: the full weight now, 1/e of it after 120 days.
        {recent, "budget", 1000 - 8 + 20 + 60},
        {old, "budget", 1000 - 8 + 20 + 60 / std::exp(1.0)},
        // Only files are adjusted for their path; a page's address without its query is its name.
        {page("https://x.org/budget?a=1", "https://x.org/budget?a=1"), "x.org/budget", 420},
        {binned, "budget", 1000 + 60},
    };
    for (const auto& [hit, query, score] : cases) {
        Tokens tokens = make_tokens(query);
        EXPECT_NEAR(page_score(hit, tokens, 60, NOW), score, 1e-9) << hit.p << " / " << query;
    }
    // Searching the trash alone raises the recency weight from 60 to 200, so a hit dated now
    // scores 1000 + 200.
    EXPECT_NEAR(page_score(binned, make_tokens("budget"), time_weight({"trash"}), NOW), 1200, 1e-9);
    EXPECT_EQ(time_weight({"trash"}), 200);
    EXPECT_EQ(time_weight({"files", "trash"}), 60);
}

TEST(PageOrder, SortsByScoreThenShorterNameThenListOrder) {
    // Scores are 1012 for the equal name, 612 for the three that start with the word and 432 for
    // `old budget`. Among the three, `budget.txt` is shorter and comes first, and `/b` stays
    // before `/c` as given.
    Hits hits = {file("/a/old budget"), file("/a/budget-long-name.txt"), file("/b/budget.txt"),
                 file("/c/budget.txt"), file("/a/budget")};
    EXPECT_EQ(names_in_order(hits, "budget"),
              (std::vector<std::string>{"/a/budget", "/b/budget.txt", "/c/budget.txt",
                                        "/a/budget-long-name.txt", "/a/old budget"}));
    // Name length counts characters as the page does (UTF-16 units), not bytes.
    Hits names = {file("/x/budget-ééé"), file("/x/budget-abcd")};
    EXPECT_EQ(names_in_order(names, "budget"),
              (std::vector<std::string>{"/x/budget-ééé", "/x/budget-abcd"}));
}

TEST(ResultId, CarriesEveryHitBackExactlyAndRefusesOtherTexts) {
    // Paths on Linux are bytes and need not be UTF-8, but the id must be, so bytes such as E9 and
    // FF need escaping, and a plain `%` must survive the trip too.
    Hit odd = file(std::string("/home/u/caf\xE9 100% \xFF\xFE.txt"));
    Hit binned = odd;
    binned.s = "trash";
    binned.src = "Trash";
    binned.id = std::string("/home/u/.local/share/Trash/files/caf\xE9");
    Hit web = page("Ünïcode «title»", "https://example.com/a%20b?q=\"x\"");
    for (const Hit& hit : {odd, binned, web, file("/a/b", "folder")}) {
        const std::string id = result_id(hit);
        EXPECT_TRUE(is_valid_utf8(id)) << hit.p;
        auto back = hit_from_result_id(id);
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(back->n, hit.n);
        EXPECT_EQ(back->p, hit.p);
        EXPECT_EQ(back->s, hit.s);
        EXPECT_EQ(back->src, hit.src);
        EXPECT_EQ(back->k, hit.k);
        EXPECT_EQ(back->url, hit.url);
        EXPECT_EQ(back->id, hit.id);
    }
    // Among the refused are six entries where seven belong, an escape cut short (`%4`), one that
    // is not hexadecimal (`%zz`) and a number in place of a string or null.
    for (const char* text : {"", "file:///etc/passwd", "sorvane:", "sorvane:[1,2]",
                             "sorvane:[\"files\",\"x\",\"n\",\"p\",null,null]",
                             "sorvane:[\"files\",\"x\",\"n\",\"%4\",null,null,null]",
                             "sorvane:[\"files\",\"x\",\"n\",\"%zz\",null,null,null]",
                             "sorvane:[\"files\",\"x\",\"n\",\"p\",1,null,null]"})
        EXPECT_FALSE(hit_from_result_id(text)) << text;
}

TEST(HitText, EachSourceHasItsLineAndItsFile) {
    Hit program;
    program.n = "bash \u00B7 pid 42";
    program.p = "/usr/bin/bash";
    program.s = "proc";
    Hit binned = file("/home/u/Documents/a.txt");
    binned.s = "trash";
    binned.id = "/home/u/.local/share/Trash/files/a.txt";
    Hit web = page("Title", "https://example.com/");
    EXPECT_EQ(hit_line(file("/a/b.txt")), "/a/b.txt");
    // The line gives where the file lies now, in the trash, not the path it was deleted from.
    EXPECT_EQ(hit_line(binned), "/home/u/.local/share/Trash/files/a.txt");
    EXPECT_EQ(hit_line(web), "https://example.com/");
    EXPECT_EQ(hit_line(program), "bash (pid 42)");
    EXPECT_EQ(hit_file(binned), binned.id);
    EXPECT_FALSE(hit_file(web));
    EXPECT_FALSE(hit_file(program));
    EXPECT_EQ(program_name(program).name, "bash");
    EXPECT_EQ(program_name(program).pid, 42);
    // `4x` is not a number, so nothing is split off: the whole text stays the name and there is no
    // pid.
    program.n = "odd \u00B7 pid 4x";
    EXPECT_EQ(program_name(program).name, "odd \u00B7 pid 4x");
    EXPECT_FALSE(program_name(program).pid);
}

TEST(ResultLook, EachKindHasItsIconAndWhereLine) {
    Hit binned = file("/home/u/Documents/a.txt");
    binned.s = "trash";
    Hit program;
    program.n = "bash \u00B7 pid 42";
    program.p = "/usr/bin/bash";
    program.s = "proc";
    // The extension is matched without regard to case. A page's name loses its query and fragment
    // while the description keeps the full address, and an invalid byte becomes U+FFFD.
    const std::vector<std::pair<Hit, ResultLook>> cases = {
        {file("/d/Report.PDF"), {"Report.PDF", "/d", "x-office-document"}},
        {file("/d/t.xlsx"), {"t.xlsx", "/d", "x-office-spreadsheet"}},
        {file("/d/p.jpeg"), {"p.jpeg", "/d", "image-x-generic"}},
        {file("/d/s.flac"), {"s.flac", "/d", "audio-x-generic"}},
        {file("/d/v.mkv"), {"v.mkv", "/d", "video-x-generic"}},
        {file("/d/x.cpp"), {"x.cpp", "/d", "text-x-script"}},
        {file("/d/x.tar.gz"), {"x.tar.gz", "/d", "package-x-generic"}},
        {file("/d/README"), {"README", "/d", "text-x-generic"}},
        {file("/top", "folder"), {"top", "/", "folder"}},
        {file(std::string("/d/caf\xE9")), {"caf\uFFFD", "/d", "text-x-generic"}},
        {page("https://e.org/a?b#c", "https://e.org/a?b#c"),
         {"https://e.org/a", "https://e.org/a?b#c", "text-html"}},
        {binned, {"a.txt", "Trash, from /home/u/Documents", "user-trash"}},
        {program, {"bash \u00B7 pid 42", "/usr/bin/bash", "application-x-executable"}},
    };
    for (const auto& [hit, look] : cases) {
        ResultLook got = result_look(hit);
        EXPECT_EQ(got.name, look.name) << hit.p;
        EXPECT_EQ(got.description, look.description) << hit.p;
        EXPECT_EQ(got.icon, look.icon) << hit.p;
    }
}

// Records what each ticket was answered, and lets a test hold searches until it lets them go.
class Desk {
  public:
    Desk()
        : searches([this](std::uint64_t ticket, std::optional<Hits> hits) {
              deliver(ticket, std::move(hits));
          }) {}

    // An entry without a value means cancelled; no entry means not answered yet.
    void deliver(std::uint64_t ticket, std::optional<Hits> hits) {
        std::lock_guard guard(lock);
        answers[ticket] = hits ? std::optional<std::size_t>(hits->size()) : std::nullopt;
        answered.notify_all();
    }

    // A search that finds `count` hits once released.
    NewestSearch::Search held(std::size_t count) {
        return [this, count] {
            std::unique_lock guard(lock);
            ++started;
            answered.notify_all();
            // Waiting gives up the lock, so other calls can still be answered. Once open it stays
            // open, and later searches pass straight through. A test must call `release` before
            // the `Desk` ends, since `NewestSearch` waits for its running searches.
            released.wait(guard, [this] { return open; });
            return Hits(count);
        };
    }
    void release() {
        std::lock_guard guard(lock);
        open = true;
        released.notify_all();
    }
    std::optional<std::size_t> answer(std::uint64_t ticket) {
        std::unique_lock guard(lock);
        EXPECT_TRUE(answered.wait_for(guard, 20s, [&] { return answers.count(ticket) > 0; }))
            << "no answer for " << ticket;
        return answers[ticket];
    }
    void wait_started(int count) {
        std::unique_lock guard(lock);
        EXPECT_TRUE(answered.wait_for(guard, 20s, [&] { return started >= count; }));
    }

    std::mutex lock;
    std::condition_variable answered, released;
    std::map<std::uint64_t, std::optional<std::size_t>> answers;
    int started = 0;
    bool open = false;
    NewestSearch searches;  // last: its searches use everything above
};

TEST(NewestSearchConcurrency, ANewerCallCancelsTheEarlierOneAtOnce) {
    Desk desk;
    desk.searches.submit(1, desk.held(1));
    desk.wait_started(1);
    desk.searches.submit(2, desk.held(2));
    // The first is answered "cancelled" while its search still runs.
    EXPECT_EQ(desk.answer(1), std::nullopt);
    desk.release();
    EXPECT_EQ(desk.answer(2), 2u);
}

TEST(NewestSearchConcurrency, CallsFasterThanSearchesRunAtMostTwoAndAnswerOnlyTheLast) {
    Desk desk;
    for (std::uint64_t ticket = 1; ticket <= 20; ++ticket)
        desk.searches.submit(ticket, desk.held(ticket));
    // None of the held searches can finish before `release`, so the answers to tickets 1 to 19
    // must come while searches are still blocked.
    desk.wait_started(2);
    EXPECT_LE(desk.searches.busy(), 3u);
    for (std::uint64_t ticket = 1; ticket < 20; ++ticket)
        EXPECT_EQ(desk.answer(ticket), std::nullopt);
    desk.release();
    EXPECT_EQ(desk.answer(20), 20u);
    std::lock_guard guard(desk.lock);
    EXPECT_LE(desk.started, 3) << "cancelled searches that never started were run";
}

TEST(NewestSearchConcurrency, EndingAnswersTheWaitingCallAndWaitsForRunningSearches) {
    Desk desk;
    // Declared outside the block because a future from `std::async` waits in its destructor.
    // Inside, it would go before `searches` and let the held searches finish before the ending
    // begins.
    std::future<void> releaser;
    {
        NewestSearch searches([&desk](std::uint64_t ticket, std::optional<Hits> hits) {
            desk.deliver(ticket, std::move(hits));
        });
        for (std::uint64_t ticket = 1; ticket <= 3; ++ticket)
            searches.submit(ticket, desk.held(ticket));
        desk.wait_started(2);
        // The block's end destroys `searches` while its searches are held; only this thread lets
        // them go, about 50 ms later, and the destructor has to wait for that.
        releaser = std::async(std::launch::async, [&desk] {
            std::this_thread::sleep_for(50ms);
            desk.release();
        });
    }
    releaser.get();
    std::lock_guard guard(desk.lock);
    // Every call was answered, each "cancelled": the service was ending.
    EXPECT_EQ(desk.answers, (std::map<std::uint64_t, std::optional<std::size_t>>{
                                {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}));
}

}  // namespace
}  // namespace sorvane
