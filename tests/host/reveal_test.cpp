/*
 * Starts the core host as a separate process and checks how its "reveal" and "open_bin" calls show
 * a file, a folder, a web address or the trash. Each test builds its fakes first, an xdg-open that
 * records its arguments and in some tests a private session bus with or without a file manager,
 * and then gives the host an environment made from them. The host's answer carries "ok" or "err",
 * while the effect is read afterwards from the fakes. Launches run as separate processes, so the
 * tests sort what was recorded before comparing it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.hpp"
#include "support/host_process.hpp"
#include "support/private_bus.hpp"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using testing::Arguments;
using testing::BusCall;
using testing::FakeFileManager;
using testing::FakeXdgOpen;
using testing::HostProcess;
using testing::PATIENCE;
using testing::PrivateSessionBus;
using testing::TempDir;

// Children of `parent` that ended and were never waited for.
std::size_t zombie_children(pid_t parent) {
    std::size_t zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // Entries that are not processes have no readable stat line, and a process may end between
        // the listing and this read. Both are skipped.
        if (!std::getline(in, stat)) continue;
        // The second field is the program's name in brackets, which may itself hold spaces or
        // brackets, so the fields are counted from the last bracket. From "412 (a) b) Z 77" this
        // leaves " Z 77", which is state Z and parent 77.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent && state == 'Z') ++zombies;
    }
    return zombies;
}

void expect_no_zombies_left(pid_t host) {
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    // The host may reap a child a little after it ends, so a zombie seen once is not yet a
    // failure. Only one that outlasts PATIENCE is.
    while (zombie_children(host) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(zombie_children(host), 0u) << "the core host left finished children unreaped";
}

TEST(Reveal, RefusesWhatItMayNotHandOnAndStartsNothing) {
    TempDir dir;
    FakeXdgOpen xdg_open(dir);
    // This file exists, so the case that pairs it with an ftp address can only be refused because
    // of the address.
    std::string file = dir.file("here.txt");
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"url", "HTTPS://example.com"}}, "only web addresses can be opened"},
        {{{"url", "file:///etc/passwd"}}, "only web addresses can be opened"},
        {{{"url", " http://example.com"}}, "only web addresses can be opened"},
        {{{"url", "http:/example.com"}}, "only web addresses can be opened"},
        {{{"path", file}, {"url", "ftp://example.com"}}, "only web addresses can be opened"},
        {Json::object(), "nothing to reveal"},
        {{{"path", nullptr}, {"url", nullptr}}, "nothing to reveal"},
        {{{"path", dir / "deleted.txt"}}, "that location no longer exists"},
        {{{"path", dir.link("dangling", dir / "gone")}}, "that location no longer exists"},
    };
    // Nothing creates "no-bus", so this host finds no session bus and an accepted address has to
    // go through xdg-open.
    HostProcess host(xdg_open.environment("unix:path=" + (dir / "no-bus")));
    for (const auto& [args, error] : cases)
        EXPECT_EQ(host.call("reveal", args)["err"], error) << args;

    // Only the one address handed on afterwards reaches xdg-open.
    EXPECT_TRUE(host.call("reveal", {{"url", "https://example.com/"}})["ok"].is_null());
    EXPECT_EQ(xdg_open.runs(1), std::vector<Arguments>{{"https://example.com/"}});
}

TEST(Reveal, HandsAWebAddressToXdgOpenAsExactlyOneArgument) {
    TempDir dir;
    FakeXdgOpen xdg_open(dir);
    const std::vector<std::string> urls = {
        "http://",
        "https://example.com/a b?q='x'&r=\"y\"",
        "https://example.com/;$(touch pwned)`id`|cat \\ *",
    };
    HostProcess host(xdg_open.environment("unix:path=" + (dir / "no-bus")));
    // With a path beside it the address still wins, and the path is not looked at.
    for (const auto& url : urls)
        EXPECT_TRUE(host.call("reveal", {{"url", url}, {"path", dir / "missing"}})["ok"].is_null());
    auto runs = xdg_open.runs(urls.size());
    std::vector<Arguments> expected;
    for (const auto& url : urls) expected.push_back({url});
    std::sort(runs.begin(), runs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(runs, expected);
    // A shell that expanded the address would run "touch pwned". The name is relative, so it is
    // looked up in the test's own working directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    expect_no_zombies_left(host.pid());
}

TEST(Reveal, AsksTheFileManagerOnTheSessionBusToShowTheItem) {
    TempDir dir;
    PrivateSessionBus bus(dir);
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    FakeFileManager file_manager(bus.address());
    FakeXdgOpen xdg_open(dir);
    // The name is given as UTF-8 bytes, and the expected URI escapes byte by byte: C3 A9 becomes
    // %C3%A9, the space %20, "#" %23 and "%" %25, while the slashes stay.
    std::string file = dir.file("dir with space/\xC3\xA9t\xC3\xA9 #1%.txt");
    std::string folder = dir.folder("photos");
    HostProcess host(xdg_open.environment(bus.address()));

    EXPECT_TRUE(host.call("reveal", {{"path", file}})["ok"].is_null());
    BusCall call = file_manager.next_call();
    EXPECT_EQ(call.method, "ShowItems");
    EXPECT_EQ(call.uris, Arguments{"file://" + dir.path() +
                                   "/dir%20with%20space/%C3%A9t%C3%A9%20%231%25.txt"});
    EXPECT_EQ(call.startup_id, "");

    // The trailing slash must be gone from the URI, so that the folder itself is named as the
    // item.
    EXPECT_TRUE(host.call("reveal", {{"path", folder + "/"}})["ok"].is_null());
    EXPECT_EQ(file_manager.next_call().uris, Arguments{"file://" + dir.path() + "/photos"});

    EXPECT_TRUE(host.call("open_bin")["ok"].is_null());
    call = file_manager.next_call();
    EXPECT_EQ(call.method, "ShowFolders");
    EXPECT_EQ(call.uris, Arguments{"trash:///"});
}

TEST(Reveal, ReturnsBeforeTheFileManagerAnswers) {
    TempDir dir;
    PrivateSessionBus bus(dir);
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    FakeFileManager slow_file_manager(bus.address(), 3s);
    FakeXdgOpen xdg_open(dir);
    HostProcess host(xdg_open.environment(bus.address()));

    EXPECT_TRUE(host.call("reveal", {{"path", dir.file("a.txt")}})["ok"].is_null());
    EXPECT_TRUE(host.call("open_bin")["ok"].is_null());
    // This has to be read right after the two calls. A host that waited for the file manager would
    // have spent its 3 seconds by now, and the flag would be set.
    EXPECT_FALSE(slow_file_manager.has_replied())
        << "an answer came only after the file manager replied";
    std::vector<std::string> methods = {slow_file_manager.next_call().method,
                                        slow_file_manager.next_call().method};
    // The two requests may reach the bus in either order, so only the set of methods is compared.
    std::sort(methods.begin(), methods.end());
    EXPECT_EQ(methods, (std::vector<std::string>{"ShowFolders", "ShowItems"}));
}

TEST(Reveal, OpensTheContainingFolderWhenNoFileManagerAnswers) {
    TempDir dir;
    PrivateSessionBus empty_bus(dir);
    if (!empty_bus.running()) GTEST_SKIP() << "dbus-daemon cannot be started here";
    // A bus where nobody owns FileManager1, and no session bus at all.
    for (const std::string& address : {empty_bus.address(), "unix:path=" + (dir / "no-bus")}) {
        // Each address gets its own folder and its own recorder, so launches from the first round
        // cannot count in the second.
        TempDir run;
        FakeXdgOpen xdg_open(run);
        std::string file = run.file("docs/report 'final'.txt");
        std::string folder = run.folder("docs/inner");
        HostProcess host(xdg_open.environment(address));
        EXPECT_TRUE(host.call("reveal", {{"path", file}})["ok"].is_null());
        EXPECT_TRUE(host.call("reveal", {{"path", folder}})["ok"].is_null());
        EXPECT_TRUE(host.call("open_bin")["ok"].is_null());
        auto runs = xdg_open.runs(3);
        std::sort(runs.begin(), runs.end());
        // xdg-open cannot select an item, so both the file and the folder "docs/inner" lead to
        // their parent "docs". The trash has no parent to show and is passed as its URI.
        std::vector<Arguments> expected = {{run / "docs"}, {run / "docs"}, {"trash:///"}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(runs, expected) << address;
        expect_no_zombies_left(host.pid());
    }
}

// With no file manager on the bus (or no bus) and no xdg-open to start, the answer says why.
TEST(Reveal, SaysWhyWhenNothingCanShowTheItem) {
    TempDir dir;
    PrivateSessionBus empty_bus(dir);
    std::vector<std::string> addresses = {"unix:path=" + (dir / "no-bus")};
    // Without dbus-daemon the test still runs with the missing socket, instead of being skipped.
    if (empty_bus.running()) addresses.push_back(empty_bus.address());
    const std::string file = dir.file("here.txt");
    for (const auto& address : addresses) {
        // PATH names only an empty folder, so starting xdg-open fails with ENOENT, and the text of
        // that error is what the caller must receive.
        HostProcess host(
            {"PATH=" + dir.folder("no-programs"), "DBUS_SESSION_BUS_ADDRESS=" + address});
        EXPECT_EQ(host.call("reveal", {{"path", file}})["err"], "No such file or directory")
            << address;
        EXPECT_EQ(host.call("open_bin")["err"], "No such file or directory") << address;
    }
}

}  // namespace
}  // namespace sorvane
