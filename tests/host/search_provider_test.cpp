/*
 * Checks the desktop search service from outside, over a private session bus, through the
 * interfaces of GNOME Shell and KRunner. The fixture writes an activation file, starts the bus and
 * connects a client, whose first method call makes the bus launch the service. Searches yield ids,
 * which later calls turn into descriptions or actions, and the effects are read from a fake file
 * manager, fake programs or a fake clipboard. The service lists the home folder while it is
 * already answering, so tests that need the whole fixture first repeat a search until enough
 * results are there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/private_bus.hpp"
#include "support/search_home.hpp"

namespace sorvane {
namespace {

using namespace std::chrono_literals;
using testing::Arguments;
using testing::BusCall;
using testing::FakeFileManager;
using testing::FakeProgram;
using testing::PATIENCE;
using testing::PrivateSessionBus;
using testing::SearchHome;
using Meta = std::map<std::string, std::string>;

// The activation file, the method calls and the owner lookup share this name. The service has to
// claim the same one, or the bus cannot match the started process to the waiting call.
constexpr const char* NAME = "org.sorvane.Sorvane.SearchProvider";
// Both object paths are called under the one bus name, so a single process answers for the two
// desktops.
constexpr const char* GNOME_PATH = "/org/sorvane/Sorvane/SearchProvider";
constexpr const char* GNOME = "org.gnome.Shell.SearchProvider2";
constexpr const char* KRUNNER_PATH = "/org/sorvane/Sorvane/KRunner";
constexpr const char* KRUNNER = "org.kde.krunner1";

// Raises a test failure with sd-bus's words when a call on the bus fails.
void check(int result, const sd_bus_error& error, const char* what) {
    // sd-bus returns a negative errno on failure. The message sent by the other side is preferred,
    // and the errno text stands in when there is none.
    if (result < 0)
        throw std::runtime_error(std::string(what) + ": " +
                                 (error.message ? error.message : std::strerror(-result)));
}

// One entry of KRunner's Match reply. The first five fields come from its fixed part, the rest
// from its property map, and a property that is not sent leaves its field empty.
struct Match {
    std::string id, text, icon;
    int type = 0;
    double relevance = 0;
    std::string subtext;
    Arguments urls, actions;
};

// The desktop's side: a client on the private bus that calls the service as GNOME Shell and
// KRunner do. The first call starts the service through the bus's activation file.
class Desktop {
  public:
    explicit Desktop(const std::string& address) {
        // The address and the bus client flag must be set before the start. The flag makes sd-bus
        // greet the bus daemon and obtain a unique name, without which method calls cannot be
        // routed.
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            throw std::runtime_error("cannot connect to the private bus");
    }
    ~Desktop() { sd_bus_flush_close_unref(bus_); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Arguments initial(const Arguments& terms) {
        Call call(bus_, GNOME_PATH, GNOME, "GetInitialResultSet");
        append_strv(call.message, terms);
        // The texts are copied out before the Call goes out of scope and releases the reply.
        return read_strv(call.send());
    }
    Arguments subsearch(const Arguments& previous, const Arguments& terms) {
        Call call(bus_, GNOME_PATH, GNOME, "GetSubsearchResultSet");
        // Both arguments are string lists, so the signature cannot reveal a swap: the earlier ids
        // go first, then the words.
        append_strv(call.message, previous);
        append_strv(call.message, terms);
        return read_strv(call.send());
    }
    std::vector<Meta> metas(const Arguments& ids) {
        Call call(bus_, GNOME_PATH, GNOME, "GetResultMetas");
        append_strv(call.message, ids);
        sd_bus_message* reply = call.send();
        std::vector<Meta> metas;
        sd_bus_message_enter_container(reply, 'a', "a{sv}");
        // The reply is a list of maps. Entering a container gives 0 at the end of the list and a
        // negative number on an error, and both end the loop, so an empty reply gives an empty
        // vector.
        while (sd_bus_message_enter_container(reply, 'a', "{sv}") > 0) {
            Meta meta;
            while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
                const char* key = nullptr;
                const char* value = nullptr;
                sd_bus_message_read(reply, "s", &key);
                // Only string values can be read here. A property of another type would need its
                // own branch, as in match().
                sd_bus_message_enter_container(reply, 'v', "s");
                sd_bus_message_read(reply, "s", &value);
                // key and value point into the reply, which is released when this method returns,
                // so the map must keep copies.
                meta[key] = value;
                // Containers are left from the inside out, first the variant and then the map
                // entry. Otherwise the next entry cannot be entered.
                sd_bus_message_exit_container(reply);
                sd_bus_message_exit_container(reply);
            }
            sd_bus_message_exit_container(reply);
            metas.push_back(meta);
        }
        return metas;
    }
    void activate(const std::string& id, const Arguments& terms) {
        Call call(bus_, GNOME_PATH, GNOME, "ActivateResult");
        sd_bus_message_append(call.message, "s", id.c_str());
        append_strv(call.message, terms);
        // The last argument is the time of the user's action, a 32-bit unsigned number, sent here
        // as 0.
        sd_bus_message_append(call.message, "u", 0u);
        call.send();
    }
    void launch_search(const Arguments& terms) {
        Call call(bus_, GNOME_PATH, GNOME, "LaunchSearch");
        append_strv(call.message, terms);
        sd_bus_message_append(call.message, "u", 0u);
        call.send();
    }

    std::vector<Match> match(const std::string& query) {
        Call call(bus_, KRUNNER_PATH, KRUNNER, "Match");
        sd_bus_message_append(call.message, "s", query.c_str());
        sd_bus_message* reply = call.send();
        std::vector<Match> matches;
        sd_bus_message_enter_container(reply, 'a', "(sssida{sv})");
        // Each match is a structure, entered by hand because its last member is a map that has to
        // be walked entry by entry.
        while (sd_bus_message_enter_container(reply, 'r', "sssida{sv}") > 0) {
            Match match;
            const char *id, *text, *icon;
            sd_bus_message_read(reply, "sssid", &id, &text, &icon, &match.type, &match.relevance);
            match.id = id, match.text = text, match.icon = icon;
            sd_bus_message_enter_container(reply, 'a', "{sv}");
            while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
                const char* key = nullptr;
                sd_bus_message_read(reply, "s", &key);
                const std::string name = key;
                // "subtext" is a single string, and each other key is read as a list of strings.
                // Whatever is not "urls" lands in actions, so a new property needs a branch of its
                // own.
                if (name == "subtext") {
                    const char* value = nullptr;
                    sd_bus_message_enter_container(reply, 'v', "s");
                    sd_bus_message_read(reply, "s", &value);
                    match.subtext = value;
                } else {
                    sd_bus_message_enter_container(reply, 'v', "as");
                    char** texts = nullptr;
                    sd_bus_message_read_strv(reply, &texts);
                    (name == "urls" ? match.urls : match.actions) = take(texts);
                }
                sd_bus_message_exit_container(reply);
                sd_bus_message_exit_container(reply);
            }
            sd_bus_message_exit_container(reply);
            sd_bus_message_exit_container(reply);
            matches.push_back(match);
        }
        return matches;
    }
    std::vector<Arguments> actions() {
        Call call(bus_, KRUNNER_PATH, KRUNNER, "Actions");
        sd_bus_message* reply = call.send();
        std::vector<Arguments> found;
        sd_bus_message_enter_container(reply, 'a', "(sss)");
        const char *id, *text, *icon;
        // One read takes a whole structure of three strings, and it gives 0 once the array is used
        // up.
        while (sd_bus_message_read(reply, "(sss)", &id, &text, &icon) > 0)
            found.push_back({id, text, icon});
        return found;
    }
    void run(const std::string& id, const std::string& action) {
        Call call(bus_, KRUNNER_PATH, KRUNNER, "Run");
        sd_bus_message_append(call.message, "ss", id.c_str(), action.c_str());
        call.send();
    }

    // The process that owns the service's name now, or 0 when nobody does.
    pid_t owner() {
        sd_bus_creds* creds = nullptr;
        // The bus daemon answers this, not the service, so asking neither starts the service nor
        // counts as use of it. A name without an owner gives an error, which becomes 0.
        if (sd_bus_get_name_creds(bus_, NAME, SD_BUS_CREDS_PID, &creds) < 0) return 0;
        pid_t pid = 0;
        sd_bus_creds_get_pid(creds, &pid);
        sd_bus_creds_unref(creds);
        return pid;
    }

  private:
    // Holds one method call and its reply, and frees both together with the error. The pointer
    // from send() is only borrowed and is valid as long as the Call lives. Each Call is for one
    // send, since a second reply would overwrite the first without releasing it.
    struct Call {
        Call(sd_bus* bus, const char* path, const char* interface, const char* method) : bus(bus) {
            if (sd_bus_message_new_method_call(bus, &message, NAME, path, interface, method) < 0)
                throw std::runtime_error("cannot build a call");
        }
        ~Call() {
            sd_bus_message_unref(message);
            sd_bus_message_unref(reply);
            sd_bus_error_free(&error);
        }
        sd_bus_message* send() {
            // The limit is in microseconds, so this waits up to 30 seconds, which also has to
            // cover the start of the service. check() takes the error by reference and therefore
            // sees what the call wrote into it.
            check(sd_bus_call(bus, message, 30'000'000, &error, &reply), error, "call failed");
            return reply;
        }
        sd_bus* bus;
        sd_bus_message* message = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
    };

    static void append_strv(sd_bus_message* message, const Arguments& texts) {
        // The array is opened even for no texts, so an empty list is sent as an empty array and
        // the signature stays right.
        sd_bus_message_open_container(message, 'a', "s");
        for (const auto& text : texts) sd_bus_message_append(message, "s", text.c_str());
        sd_bus_message_close_container(message);
    }
    // Takes ownership of a null-terminated list from sd-bus: each string is copied and freed, then
    // the list itself. A null list, left by a read that failed, gives an empty result.
    static Arguments take(char** texts) {
        Arguments taken;
        for (char** text = texts; text && *text; ++text) {
            taken.emplace_back(*text);
            free(*text);
        }
        free(texts);
        return taken;
    }
    static Arguments read_strv(sd_bus_message* reply) {
        char** texts = nullptr;
        sd_bus_message_read_strv(reply, &texts);
        return take(texts);
    }

    sd_bus* bus_ = nullptr;
};

// Plasma's clipboard service, recording what it is asked to hold.
class FakeKlipper {
  public:
    explicit FakeKlipper(const std::string& address) {
        // The object is added before the name is requested, so whoever finds the name also finds
        // the method behind it.
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/klipper", "org.kde.klipper.klipper", VTABLE,
                                     this) < 0 ||
            sd_bus_request_name(bus_, "org.kde.klipper", 0) < 0)
            throw std::runtime_error("cannot serve org.kde.klipper");
        // The thread starts last. From here until the join in the destructor it alone uses the
        // connection, because an sd-bus connection must not be used by two threads at once.
        loop_ = std::thread([this] {
            while (!stopping_) {
                // A positive result means something was handled and more may be queued, so it
                // tries again at once. Otherwise it waits at most 50000 microseconds, or 50 ms,
                // which bounds how long stopping takes.
                if (sd_bus_process(bus_, nullptr) > 0) continue;
                sd_bus_wait(bus_, 50000);
            }
        });
    }
    ~FakeKlipper() {
        stopping_ = true;
        // The thread must have ended before the connection is closed, as it may still be
        // processing or waiting on it.
        loop_.join();
        sd_bus_flush_close_unref(bus_);
    }
    FakeKlipper(const FakeKlipper&) = delete;
    FakeKlipper& operator=(const FakeKlipper&) = delete;

    std::string next_text() {
        std::unique_lock guard(lock_);
        // The condition is tested before waiting, so a text that arrived earlier is found too.
        // Texts come out in the order they were copied.
        if (!arrived_.wait_for(guard, PATIENCE, [this] { return !texts_.empty(); }))
            throw std::runtime_error("nothing was copied");
        std::string text = texts_.front();
        texts_.erase(texts_.begin());
        return text;
    }

  private:
    // Runs on the loop thread, called by sd-bus with the object that was registered. The text
    // belongs to the message, so it is copied under the lock that next_text() holds while it
    // reads.
    static int set_contents(sd_bus_message* message, void* self, sd_bus_error*) {
        auto* klipper = static_cast<FakeKlipper*>(self);
        const char* text = nullptr;
        // sd-bus turns a negative result into an error reply for the caller.
        if (sd_bus_message_read(message, "s", &text) < 0) return -EINVAL;
        {
            std::lock_guard guard(klipper->lock_);
            klipper->texts_.emplace_back(text);
        }
        klipper->arrived_.notify_all();
        return sd_bus_reply_method_return(message, "");
    }
    static constexpr sd_bus_vtable VTABLE[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("setClipboardContents", "s", "", set_contents, 0),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<std::string> texts_;
    std::atomic<bool> stopping_{false};
    std::thread loop_;
};

// The fixture home on a private session bus whose activation file starts the built service, with
// a fake file manager, xdg-open and Sorvane window to see what choosing a result does.
class SearchProviderBus : public ::testing::Test {
  protected:
    void SetUp() override {
        // The activation file has to exist before the bus starts with this folder. The fake file
        // manager and the client come last, since both need the bus's address. After a skip the
        // test body does not run, so the pointers left null are not used.
        const std::string services = home.dir.folder("services");
        testing::write_file(services + "/" + NAME + ".service",
                            std::string("[D-BUS Service]\nName=") + NAME +
                                "\nExec=" + SORVANE_SEARCH_PROVIDER + " --idle-seconds " +
                                idle_seconds() + "\n");
        bus = std::make_unique<PrivateSessionBus>(home.dir, services, home.environment());
        if (!bus->running()) GTEST_SKIP() << "dbus-daemon cannot be started here";
        file_manager = std::make_unique<FakeFileManager>(bus->address());
        desktop = std::make_unique<Desktop>(bus->address());
    }
    // Put into the Exec line as text. SetUp calls it on the finished object, so a derived
    // fixture's value is used, which would not happen from a constructor.
    virtual const char* idle_seconds() const { return "60"; }

    // The service lists the home folder while it answers, and each search sees what is listed by
    // then: asks again until the whole fixture is found.
    Arguments all_ids(const Arguments& terms, std::size_t count = 5) {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        Arguments ids;
        // The search runs before the time is checked, so at least one is made. After the deadline
        // the last answer is returned even when it is too short, so callers that rely on the
        // number must check it.
        while ((ids = desktop->initial(terms)).size() < count &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return ids;
    }
    std::vector<Match> all_matches(const std::string& query) {
        // Match is asked only once, so this first waits, through the GNOME interface, until the
        // same service has found the whole fixture.
        all_ids({query});
        return desktop->match(query);
    }

    // The metas of ids, by name.
    std::map<std::string, Meta> metas_by_name(const Arguments& ids) {
        std::map<std::string, Meta> named;
        // Two results with the same name would collapse into one entry, which a comparison of
        // sizes then shows.
        for (auto& meta : desktop->metas(ids)) named[meta["name"]] = meta;
        return named;
    }
    std::string id_named(const Arguments& ids, const std::string& name) {
        auto named = metas_by_name(ids);
        // A missing name gives an empty id instead of an exception.
        return named.count(name) ? named[name]["id"] : "";
    }
    std::string name_of(const std::string& id) {
        auto metas = desktop->metas({id});
        return metas.size() == 1 ? metas[0]["name"] : "";
    }

    // A word no other file, page or program on the machine holds.
    SearchHome home{"svledger" + std::to_string(getpid())};
    // Members are built in this order and destroyed in reverse. home must come first because the
    // fake programs use its folder, and the client and the file manager are gone before the bus
    // they are connected to.
    FakeProgram xdg_open{home.dir, "xdg-open"};
    FakeProgram window{home.dir, "sorvane"};
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<FakeFileManager> file_manager;
    std::unique_ptr<Desktop> desktop;
};

std::string uri_of(const std::string& path) {
    std::string uri = "file://";
    for (char c : path) uri += c == ' ' ? std::string("%20") : std::string(1, c);
    return uri;
}

TEST_F(SearchProviderBus, GnomeShellGetsTheBestResultsWithTheirLooks) {
    EXPECT_EQ(desktop->owner(), 0) << "the service runs before anyone asked";
    // The result is ignored because the listing may have barely begun. This call is only there to
    // start the service.
    desktop->initial({home.word});
    EXPECT_NE(desktop->owner(), 0) << "the call did not start the service";
    const Arguments ids = all_ids({home.word});
    ASSERT_EQ(ids.size(), 5u);
    // Best first, as the window lists them.
    EXPECT_EQ(name_of(ids[0]), home.word + "-2026.xlsx");

    auto named = metas_by_name(ids);
    const std::string documents = home.home + "/Documents";
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {home.word + "-2026.xlsx", {documents, "x-office-spreadsheet"}},
        {home.word + ".txt", {home.home + "/Archive/2019/taxes/q1", "x-office-document"}},
        {"old " + home.word, {documents, "folder"}},
        {"Family " + home.word + " planner", {home.page, "text-html"}},
        {home.word + "-draft.ods", {"Trash, from " + documents, "user-trash"}},
    };
    // With equal sizes and each expected name found below, there can be no unexpected result
    // either.
    ASSERT_EQ(named.size(), expected.size());
    for (const auto& [name, look] : expected) {
        ASSERT_TRUE(named.count(name)) << name;
        EXPECT_EQ(named[name]["description"], look.first) << name;
        EXPECT_EQ(named[name]["icon"], look.second) << name;
        EXPECT_EQ(named[name]["gicon"], look.second) << name;
        EXPECT_NE(std::find(ids.begin(), ids.end(), named[name]["id"]), ids.end()) << name;
    }

    // at(0) throws on an empty answer, which fails the test with an exception instead of reading
    // past the end.
    const std::string program_id = desktop->initial({home.program_word}).at(0);
    auto program = desktop->metas({program_id}).at(0);
    EXPECT_EQ(program["name"],
              home.program_word + " \u00B7 pid " + std::to_string(home.probe.pid()));
    EXPECT_EQ(program["description"], home.probe.path());
    EXPECT_EQ(program["icon"], "application-x-executable");

    // An id the service did not make is left out.
    EXPECT_TRUE(desktop->metas({"file:///etc/passwd", "sorvane:[1,2]"}).empty());
    EXPECT_TRUE(desktop->initial({"zzzq" + home.word}).empty());
}

TEST_F(SearchProviderBus, NarrowingKeepsOnlyResultsThatHoldTheNewWords) {
    const Arguments ids = all_ids({home.word});
    ASSERT_EQ(ids.size(), 5u);
    // "PLANNER" finds "planner", so case does not matter, and "nowhere" must leave nothing.
    const struct {
        Arguments terms;
        Arguments names;
    } cases[] = {
        {{home.word, "2026"}, {home.word + "-2026.xlsx"}},
        {{home.word, "PLANNER"}, {"Family " + home.word + " planner"}},
        {{home.word, "old"}, {"old " + home.word}},
        {{home.word, "draft"}, {home.word + "-draft.ods"}},
        {{home.word, "nowhere"}, {}},
    };
    for (const auto& [terms, names] : cases) {
        // Each case narrows the full list again, so no case depends on the one before it.
        Arguments narrowed = desktop->subsearch(ids, terms);
        Arguments found;
        for (const auto& id : narrowed) found.push_back(name_of(id));
        EXPECT_EQ(found, names) << terms.back();
    }
}

TEST_F(SearchProviderBus, ChoosingAResultShowsTheFileOpensThePageOrTheTrashOrTheWindow) {
    const Arguments ids = all_ids({home.word});
    desktop->activate(id_named(ids, home.word + "-2026.xlsx"), {home.word});
    BusCall shown = file_manager->next_call();
    EXPECT_EQ(shown.method, "ShowItems");
    EXPECT_EQ(shown.uris, Arguments{uri_of(home.spreadsheet)});

    // For a file in the trash the trash itself is opened, because ShowItems would need a location
    // outside it.
    desktop->activate(id_named(ids, home.word + "-draft.ods"), {home.word});
    shown = file_manager->next_call();
    EXPECT_EQ(shown.method, "ShowFolders");
    EXPECT_EQ(shown.uris, Arguments{"trash:///"});

    desktop->activate(id_named(ids, "Family " + home.word + " planner"), {home.word});
    EXPECT_EQ(xdg_open.runs(1), std::vector<Arguments>{{home.page}});

    // A program: the window opens searching for its name; more words open it searching for them.
    desktop->activate(desktop->initial({home.program_word}).at(0), {home.program_word});
    // The words are joined with spaces into one argument, so "--help" stays part of the searched
    // text and is not taken as an option of the window.
    desktop->launch_search({home.word, "--help", "report"});
    auto runs = window.runs(2);
    std::vector<Arguments> expected = {{"--search=" + home.program_word},
                                       {"--search=" + home.word + " --help report"}};
    std::sort(runs.begin(), runs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(runs, expected);
}

TEST_F(SearchProviderBus, KRunnerGetsMatchesWithRelevanceFromTheOrderAndRunsTheirActions) {
    auto actions = desktop->actions();
    EXPECT_EQ(actions, (std::vector<Arguments>{{"show", "Show in folder", "document-open-folder"},
                                               {"copy", "Copy path", "edit-copy"}}));
    auto matches = all_matches(home.word);
    ASSERT_EQ(matches.size(), 5u);
    EXPECT_EQ(matches[0].text, home.word + "-2026.xlsx");
    // Relevance must fall strictly. Equal values would let KRunner reorder results that the
    // service had ranked.
    for (std::size_t i = 1; i < matches.size(); ++i)
        EXPECT_LT(matches[i].relevance, matches[i - 1].relevance) << matches[i].text;
    std::map<std::string, Match> named;
    for (const auto& match : matches) named[match.text] = match;
    // References into a map stay valid when entries are added, so the later uses of named[] cannot
    // break this one.
    const Match& spreadsheet = named[home.word + "-2026.xlsx"];
    EXPECT_EQ(spreadsheet.subtext, home.home + "/Documents");
    EXPECT_EQ(spreadsheet.icon, "x-office-spreadsheet");
    EXPECT_EQ(spreadsheet.urls, Arguments{uri_of(home.spreadsheet)});
    EXPECT_EQ(spreadsheet.actions, (Arguments{"show", "copy"}));
    const Match& page = named["Family " + home.word + " planner"];
    EXPECT_EQ(page.urls, Arguments{home.page});
    // A web page lies in no folder, so "show" is not offered for it.
    EXPECT_EQ(page.actions, Arguments{"copy"});

    desktop->run(spreadsheet.id, "");
    EXPECT_EQ(file_manager->next_call().uris, Arguments{uri_of(home.spreadsheet)});
    desktop->run(named["old " + home.word].id, "show");
    EXPECT_EQ(file_manager->next_call().uris, Arguments{uri_of(home.folder)});
    desktop->run(named[home.word + "-draft.ods"].id, "");
    EXPECT_EQ(file_manager->next_call().method, "ShowFolders");
    desktop->run(page.id, "");
    EXPECT_EQ(xdg_open.runs(1), std::vector<Arguments>{{home.page}});

    // Started only now, but before the first "copy", so that the clipboard name has an owner when
    // the service calls it.
    FakeKlipper klipper(bus->address());
    desktop->run(page.id, "copy");
    EXPECT_EQ(klipper.next_text(), home.page);
    desktop->run(named[home.word + "-draft.ods"].id, "copy");
    // A trashed file is copied as the path where it lies now, not the one it was deleted from.
    EXPECT_EQ(klipper.next_text(), home.trashed());
}

class SearchProviderIdle : public SearchProviderBus {
  protected:
    // Short enough to wait for in a test, yet well above the 500 ms between the calls that are
    // meant to keep the service alive.
    const char* idle_seconds() const override { return "2"; }
};

TEST_F(SearchProviderIdle, TheServiceEndsAfterItsIdleTimeAndStartsAgainWhenAsked) {
    ASSERT_EQ(all_ids({home.word}).size(), 5u);
    const pid_t first = desktop->owner();
    ASSERT_NE(first, 0);
    // Calls more often than the idle time keep the same service.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(500ms);
        desktop->match(home.word);
        EXPECT_EQ(desktop->owner(), first);
    }
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    // Waits for both, since a process can give up its name before it exits. Signal 0 sends nothing
    // and only tests whether the process exists, and one that has ended still counts until its
    // parent reaps it.
    while ((desktop->owner() != 0 || kill(first, 0) == 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(desktop->owner(), 0) << "the service still owns its name";
    EXPECT_NE(kill(first, 0), 0) << "the service is still running";

    // The new process begins its listing from nothing, so this waits for the full fixture again
    // before the owners are compared.
    EXPECT_EQ(all_ids({home.word}).size(), 5u);
    EXPECT_NE(desktop->owner(), first);
}

}  // namespace
}  // namespace sorvane
