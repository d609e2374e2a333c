/*
 * Serves KRunner's calls over D-Bus by turning hits into its match records. Match hands the typed
 * text to Service::search together with append_matches, which fills the reply later, once the hits
 * are in. Run works the other way: it rebuilds a hit from the id that append_match sent, so
 * nothing has to be remembered between the two calls. The action ids are shared by the fixed list,
 * the per-match lists and Run, and must agree in all three.
 */
#include "krunner_runner.hpp"

#include <string_view>

#include "base/unicode.hpp"
#include "lib/hit_text.hpp"
#include "lib/result_action.hpp"
#include "lib/result_id.hpp"
#include "lib/result_look.hpp"
#include "platform/file_uri.hpp"

namespace sorvane::search_provider {
namespace {

constexpr const char* INTERFACE = "org.kde.krunner1";
// KRunner lists about this many matches of one runner.
constexpr std::size_t SHOWN = 10;
// KRunner's match type for "a result that may be what the user wants".
constexpr int POSSIBLE_MATCH = 30;
constexpr const char* SHOW_ACTION = "show";
constexpr const char* COPY_ACTION = "copy";

// sd-bus passes back as `self` the pointer given at registration, so this cast holds only while
// add_krunner_runner registers a Service.
Service& service_of(void* self) {
    return *static_cast<Service*>(self);
}

// Adds one entry of the a{sv} properties: the key, then a variant holding an array of texts. Once
// a step fails, the later ones are skipped and the negative code is returned.
int append_texts(sd_bus_message* reply, const char* key, const std::vector<std::string>& texts) {
    int result = sd_bus_message_open_container(reply, 'e', "sv");
    if (result >= 0) result = sd_bus_message_append(reply, "s", key);
    if (result >= 0) result = sd_bus_message_open_container(reply, 'v', "as");
    if (result >= 0) result = sd_bus_message_open_container(reply, 'a', "s");
    for (const auto& text : texts)
        if (result >= 0) result = sd_bus_message_append(reply, "s", text.c_str());
    // Three containers are open here, closed innermost first: array, variant, dictionary entry.
    for (int level = 0; level < 3 && result >= 0; ++level)
        result = sd_bus_message_close_container(reply);
    return result;
}

// The actions a match offers: its folder where it has a file, and copying its path or address.
std::vector<std::string> match_actions(const Hit& hit) {
    if (hit_file(hit) || hit.s == "proc") return {SHOW_ACTION, COPY_ACTION};
    return {COPY_ACTION};
}

// What KRunner may drag or open by itself: the file's address, or the web page's.
std::vector<std::string> match_urls(const Hit& hit) {
    // Without a file of its own, a "files" hit falls back to its stored path.
    if (hit.s == "files") return {file_uri(hit_file(hit).value_or(hit.p))};
    // D-Bus strings must be UTF-8, so an address that is not is left out instead of spoiling the
    // whole reply.
    if (hit.url && is_valid_utf8(*hit.url)) return {*hit.url};
    return {};
}

// The fields must follow the signature's order: id, name, icon, match type, relevance, then the
// properties.
int append_match(sd_bus_message* reply, const Hit& hit, double relevance) {
    const ResultLook look = result_look(hit);
    int result = sd_bus_message_open_container(reply, 'r', "sssida{sv}");
    if (result >= 0)
        result = sd_bus_message_append(reply, "sssid", result_id(hit).c_str(), look.name.c_str(),
                                       look.icon.c_str(), POSSIBLE_MATCH, relevance);
    if (result >= 0) result = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (result >= 0)
        result = sd_bus_message_append(reply, "{sv}", "subtext", "s", look.description.c_str());
    if (result >= 0) result = append_texts(reply, "urls", match_urls(hit));
    if (result >= 0) result = append_texts(reply, "actions", match_actions(hit));
    if (result >= 0) result = sd_bus_message_close_container(reply);
    return result < 0 ? result : sd_bus_message_close_container(reply);
}

// Relevance from the window's order: the best match 1, each next one a little less.
int append_matches(sd_bus_message* reply, const Hits& hits) {
    int result = sd_bus_message_open_container(reply, 'a', "(sssida{sv})");
    // With ten hits the relevance falls from 1.0 for the first to 0.55 for the last.
    for (std::size_t i = 0; i < hits.size() && result >= 0; ++i)
        result = append_match(reply, hits[i], 1.0 - 0.05 * static_cast<double>(i));
    return result < 0 ? result : sd_bus_message_close_container(reply);
}

int match(sd_bus_message* call, void* self, sd_bus_error*) {
    Service& service = service_of(self);
    service.touch();
    const char* query = nullptr;
    int result = sd_bus_message_read(call, "s", &query);
    if (result < 0) return result;
    // The whole text goes in as a single term. It is copied into a string here, because `query`
    // points into the message and the search outlives this handler.
    return service.search(call, service.krunner_desk(), {query}, SHOWN, append_matches);
}

int actions(sd_bus_message* call, void* self, sd_bus_error*) {
    service_of(self).touch();
    // The 2 is the array's length for sd-bus: two (id, label, icon) triples must follow it.
    return sd_bus_reply_method_return(call, "a(sss)", 2, SHOW_ACTION, "Show in folder",
                                      "document-open-folder", COPY_ACTION, "Copy path",
                                      "edit-copy");
}

// KRunner sends an empty action when the match itself was chosen, which opens the result.
std::optional<Failure> run_action(const Hit& hit, std::string_view action) {
    if (action.empty()) return open_result(hit);
    if (action == SHOW_ACTION) return show_result_in_folder(hit);
    if (action == COPY_ACTION) return copy_result_path(hit);
    return fail("no such action");
}

int run(sd_bus_message* call, void* self, sd_bus_error* error) {
    service_of(self).touch();
    const char* id = nullptr;
    const char* action = nullptr;
    int result = sd_bus_message_read(call, "ss", &id, &action);
    if (result < 0) return result;
    auto hit = hit_from_result_id(id);
    if (!hit) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "not a Sorvane match");
    if (auto failure = run_action(*hit, action))
        return sd_bus_error_set(error, SD_BUS_ERROR_FAILED, failure->text.c_str());
    return sd_bus_reply_method_return(call, "");
}

// The signatures must match what the handlers read and append. The unprivileged flag lets ordinary
// session programs call these methods, which sd-bus otherwise refuses.
const sd_bus_vtable VTABLE[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Actions", "", "a(sss)", actions, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Match", "s", "a(sssida{sv})", match, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Run", "ss", "", run, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

// With no slot asked for, the registration lasts as long as the bus connection. The table and the
// service are kept by pointer, so both must outlive the dispatching of calls.
int add_krunner_runner(sd_bus* bus, Service& service) {
    return sd_bus_add_object_vtable(bus, nullptr, object_path("KRunner").c_str(), INTERFACE, VTABLE,
                                    &service);
}

}  // namespace sorvane::search_provider
