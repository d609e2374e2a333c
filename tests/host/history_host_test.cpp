/*
 * Runs the core host against real and made-up browser profiles and checks what its `locate`
 * command answers. Pages from a small local server are opened in Chromium, whose history the host
 * then searches; two broken profiles show how failures are worded; the last test mixes file,
 * history and process hits. Each test fills a temporary home before it starts the host, which
 * learns of that home through its environment. The browser must have quit by then, because the
 * profile folder is compared before and after the searches.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.hpp"
#include "support/history_fixture.hpp"
#include "support/host_process.hpp"
#include "support/process_probe.hpp"

extern char** environ;

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

// A tiny HTTP server on 127.0.0.1 that answers each path with a page of a chosen title.
class PageServer {
  public:
    // `address` is zeroed, so the port asked for is 0 and the kernel picks a free one;
    // `getsockname` then reads it back for `origin()`. The thread starts last because `serve()`
    // uses the listener. A connection that arrives before the first `accept4` waits in the listen
    // queue.
    explicit PageServer(std::map<std::string, std::string> titles) : titles_(std::move(titles)) {
        // Close-on-exec keeps the socket out of the Chromium processes spawned while the server
        // runs.
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters. The flag is set before `shutdown` wakes the blocked `accept4`, so the
    // loop sees it and ends. `thread_` is joined before `workers_` is walked, since that thread is
    // the one that adds workers. A worker blocked in `read` ends when its client closes the
    // connection, so browsers must have quit before the server is destroyed.
    ~PageServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
        for (auto& worker : workers_) worker.join();
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    // One thread per connection: Chromium opens spare connections it may never use.
    void serve() {
        while (!stopping_) {
            // A failed accept goes back to the loop condition, which is how the wake-up from the
            // destructor ends the thread.
            int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            workers_.emplace_back([this, client] {
                answer(client);
                close(client);
            });
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[2048];
        // A request may arrive in pieces, so the loop reads until the blank line that ends the
        // headers. A spare connection closed without a request makes `read` return 0, and the
        // worker leaves without replying.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = read(client, buffer, sizeof buffer);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // Takes the text between the first two spaces. In "GET /fjord HTTP/1.1" the first space is
        // at 3, so the path starts at 4; the next is at 10, which leaves six characters, "/fjord".
        auto path_start = request.find(' ') + 1;
        std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
        auto title = titles_.find(path);
        std::string body, status = "200 OK";
        // Paths without a title, such as a browser's own request for an icon, get a 404 with an
        // empty body.
        if (title == titles_.end()) {
            status = "404 Not Found";
        } else {
            body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title->second +
                   "</title></head><body><p>" + title->second + "</p></body></html>";
        }
        // The length counts bytes, not characters: the "Ø" in a title takes two bytes in UTF-8.
        // Closing after each reply lets a worker handle exactly one request.
        std::string reply = "HTTP/1.1 " + status +
                            "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!write(client, reply.data(), reply.size());
    }

    // Not changed after construction, so the workers read it without a lock.
    std::map<std::string, std::string> titles_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    // Only the `serve()` thread adds to it; the destructor reads it once that thread has been
    // joined.
    std::vector<std::thread> workers_;
};

const char* chromium_program = "/usr/bin/chromium";

// Runs Debian's headless Chromium once on one address, with its profile in `user_data`, and
// waits for it to finish writing and quit.
void visit_with_chromium(const std::string& user_data, const std::string& home,
                         const std::string& url) {
    // `--dump-dom` makes headless Chromium load the page, print it and exit, which is what lets
    // the caller wait for the process to end.
    std::vector<std::string> args = {chromium_program,
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--no-first-run",
                                     "--user-data-dir=" + user_data,
                                     "--dump-dom",
                                     url};
    // This is the whole environment the browser gets, not an addition to the test's own, so its
    // settings and cache stay below `home`.
    std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                    "XDG_CACHE_HOME=" + home + "/.cache", "PATH=/usr/bin:/bin"};
    // These hold pointers into `args` and `env`, which must stay unchanged until the spawn. Both
    // arrays end with a null pointer, as `posix_spawn` requires.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // In a helper, a failed ASSERT returns from the helper only. The calling test has to look at
    // `HasFatalFailure()` to stop as well.
    ASSERT_EQ(posix_spawn(&pid, chromium_program, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int status = 0;
    // With WNOHANG, `waitpid` returns 0 while the child is still running, so the loop can poll
    // every 50 ms and still enforce the 90-second deadline.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The second `waitpid` blocks until the killed child is reaped, so no zombie is left
            // behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "Chromium did not finish with " << url;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Chromium failed on " << url;
}

// Fails the test without stopping it when the host answers with an error, and prints the whole
// answer. Callers get only the part under "ok".
Json locate(HostProcess& host, const std::string& query, const Json& sources) {
    Json answer = host.call("locate", {{"query", query}, {"sources", sources}});
    EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    return answer["ok"];
}

TEST(ChromiumHistory, PagesChromiumVisitedAreFoundThroughTheCore) {
    if (access(chromium_program, X_OK) != 0) GTEST_SKIP() << "Chromium is not installed";
    TempDir home;
    // All three titles share "Kvelva", so one query finds every page, while the other words pick
    // out single pages.
    PageServer server({{"/fjord", "Kvelva fjord page"},
                       {"/orsted", "Kvelva Ørsted notes"},
                       {"/percent", "Kvelva 100% sure"}});
    const std::string user_data = home / ".config/chromium";
    const std::int64_t before = testing::wall_clock_ms();
    // The visits run one after another, so their times rise in this order and the expected answer
    // is the reverse.
    for (const char* path : {"/fjord", "/orsted", "/percent"}) {
        visit_with_chromium(user_data, home.path(), server.origin() + path);
        if (HasFatalFailure()) return;
    }
    const std::int64_t after = testing::wall_clock_ms();
    ASSERT_TRUE(std::filesystem::is_regular_file(user_data + "/Default/History"));
    // Taken after the last Chromium has quit and before the host starts, so any difference at the
    // end comes from the searches.
    auto profile_before = testing::snapshot_folder(user_data + "/Default");

    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME=" + (home / ".config"),
                      "PATH=" + (home / "no-programs"), "LOCATE_PATH="});
    Json answer = locate(host, "kvelva", {"history"});
    EXPECT_EQ(answer["errors"], Json::array());
    const Json& hits = answer["hits"];
    ASSERT_EQ(hits.size(), 3u) << hits.dump();
    const char* newest_first[][2] = {{"Kvelva 100% sure", "/percent"},
                                     {"Kvelva Ørsted notes", "/orsted"},
                                     {"Kvelva fjord page", "/fjord"}};
    const std::string host_name = server.origin().substr(7);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hits[i]["n"], newest_first[i][0]);
        EXPECT_EQ(hits[i]["p"], "Chromium/Default/" + host_name);
        EXPECT_EQ(hits[i]["url"], server.origin() + newest_first[i][1]);
        EXPECT_EQ(hits[i]["s"], "history");
        EXPECT_EQ(hits[i]["k"], "web");
        // Chromium's own clock, converted from its 1601 epoch, lies within the visits.
        EXPECT_GE(hits[i]["t"].get<std::int64_t>(), before - 1000);
        // The bounds allow one second on either side of the visits.
        EXPECT_LE(hits[i]["t"].get<std::int64_t>(), after + 1000);
    }

    // Both words occur in one title only, and the upper case of the query makes no difference.
    EXPECT_EQ(locate(host, "100% SURE", {"history"})["hits"].size(), 1u);
    EXPECT_EQ(locate(host, "notes 127.0.0.1", {"history"})["hits"][0]["n"], "Kvelva Ørsted notes");
    // History was not asked for, so the visited pages must not appear.
    EXPECT_EQ(locate(host, "kvelva", {"files", "proc"})["hits"], Json::array());
    EXPECT_EQ(testing::snapshot_folder(user_data + "/Default"), profile_before);
}

TEST(HistoryHost, FailingProfilesAreOneErrorLineBesideOtherSources) {
    TempDir home;
    // The two profiles fail at different points: the first is not a database at all, the second
    // opens but has no `urls` table. Their messages are joined with "; " into a single entry for
    // the history source.
    home.file(".config/google-chrome/Default/History", "not a database");
    home.file(".config/google-chrome/Profile 3/History", "");
    testing::write_file(home / "wanted-kqzx.txt", "x");
    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME=", "PATH=" + (home / "no-programs"),
                      "LOCATE_PATH="});
    Json answer = locate(host, "kqzx", {"files", "history"});
    EXPECT_EQ(answer["errors"],
              Json::array({"history: Chrome Default: file is not a database; Chrome Profile 3: "
                           "no such table: urls"}));
}

// Files, history and processes answer together, each source's hits kept together in order.
TEST(SourcesHost, HistoryAndProcessHitsBesideFileHits) {
    TempDir home;
    // A word unique to this run: other runs of the tests may share the machine.
    const std::string word = "qvxz" + std::to_string(getpid());
    home.file("notes/" + word + "-plan.txt", "plan");
    testing::write_firefox_places(
        home / ".mozilla/firefox/a.default-release/places.sqlite",
        {{"https://plans.example/" + word, "The " + word + " plan", 1'735'689'600'000}});
    // The probe's program lies below the home folder and carries the word in its name, so it
    // counts as a file hit as well as a process hit.
    testing::ProcessProbe probe(home / ("bin/" + word + "-runner"));
    probe.wait_until_running();
    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME=", "PATH=" + (home / "no-programs"),
                      "LOCATE_PATH="});
    Json answer;
    // The home walk starts with the first search; ask until it has reached the file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first four letters are sent in upper case, so the search must ignore case. The
        // sources are named in the reverse of the order expected in the answer, which shows that
        // the request does not set that order.
        answer = locate(host, "QVXZ" + word.substr(4), {"proc", "history", "files"});
        // History and process hits can arrive before the walk has found anything, so a non-empty
        // answer is not enough; the first hit must come from files. The loop gives up after about
        // five seconds of waiting.
        if (!answer["hits"].empty() && answer["hits"][0]["s"] == "files") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> sources;
    for (const auto& hit : answer["hits"]) sources.push_back(hit["s"]);
    EXPECT_EQ(sources, (std::vector<std::string>{"files", "files", "history", "proc"}))
        << answer.dump();
    EXPECT_EQ(answer["errors"], Json::array());
    const Json& process = answer["hits"].back();
    EXPECT_EQ(process["n"], word + "-runner · pid " + std::to_string(probe.pid()));
    EXPECT_EQ(process["p"], probe.path());
    EXPECT_EQ(process["src"], "Running processes");
    // The two start times may differ by up to two seconds.
    EXPECT_NEAR(process["t"].get<double>(), static_cast<double>(probe.started_ms()), 2000.0);
}

}  // namespace
}  // namespace sorvane
