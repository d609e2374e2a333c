/*
 * Answers the GNOME Shell's search calls over D-Bus on behalf of one Service. VTABLE routes each
 * method to its handler. Both result-set calls end in search_call, which has the service search
 * and append_ids write the ids. The shell later hands those ids back to ask for details or to open
 * one, and hit_from_result_id rebuilds the hit from the id alone, so no result list is kept here.
 * Throughout, a negative sd-bus result stops the remaining steps and is returned.
 */
#include "gnome_provider.hpp"

#include "lib/result_action.hpp"
#include "lib/result_id.hpp"
#include "lib/result_look.hpp"

namespace sorvane::search_provider {
namespace {

constexpr const char* INTERFACE = "org.gnome.Shell.SearchProvider2";
// The shell lists this many results per provider.
constexpr std::size_t SHOWN = 5;

// self is the pointer add_gnome_provider registered, so the cast holds only while that call passes
// a Service.
Service& service_of(void* self) {
    return *static_cast<Service*>(self);
}

// Writes the hits as one array of strings. The array is opened and closed even without hits,
// because the reply's signature "as" requires it to be present. A failed append is caught at the
// next turn of the loop or, for the last hit, at the return.
int append_ids(sd_bus_message* reply, const Hits& hits) {
    int result = sd_bus_message_open_container(reply, 'a', "s");
    for (const auto& hit : hits) {
        if (result < 0) return result;
        result = sd_bus_message_append(reply, "s", result_id(hit).c_str());
    }
    return result < 0 ? result : sd_bus_message_close_container(reply);
}

int search_call(sd_bus_message* call, void* self, std::vector<std::string> terms) {
    Service& service = service_of(self);
    service.touch();
    return service.search(call, service.gnome_desk(), std::move(terms), SHOWN, append_ids);
}

// The array that sd_bus_message_read_strv allocates belongs to the caller, so it is handed to
// take_strv before the result is looked at. Callers must check the result before using the terms.
int read_terms(sd_bus_message* call, std::vector<std::string>& terms) {
    char** strv = nullptr;
    int result = sd_bus_message_read_strv(call, &strv);
    terms = take_strv(strv);
    return result;
}

int get_initial_result_set(sd_bus_message* call, void* self, sd_bus_error*) {
    std::vector<std::string> terms;
    int result = read_terms(call, terms);
    if (result < 0) return result;
    return search_call(call, self, std::move(terms));
}

// Narrowing searches again rather than filtering the earlier ids: every id it answers holds the
// new words, and the home folder's listing, still growing, may have more to offer by now.
int get_subsearch_result_set(sd_bus_message* call, void* self, sd_bus_error*) {
    std::vector<std::string> previous, terms;
    // Arguments are read from the message in order: the earlier ids have to be read, though they
    // are not used, to get to the new words behind them.
    int result = read_terms(call, previous);
    if (result >= 0) result = read_terms(call, terms);
    if (result < 0) return result;
    return search_call(call, self, std::move(terms));
}

// Adds one dictionary entry whose value is a variant holding a string, the form each entry of
// "a{sv}" needs.
int append_entry(sd_bus_message* reply, const char* key, const std::string& text) {
    return sd_bus_message_append(reply, "{sv}", key, "s", text.c_str());
}

// Describes one hit as a dictionary. The id goes back exactly as the shell sent it, so the shell
// can match the entry to its result.
int append_meta(sd_bus_message* reply, const std::string& id, const Hit& hit) {
    const ResultLook look = result_look(hit);
    int result = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (result >= 0) result = append_entry(reply, "id", id);
    if (result >= 0) result = append_entry(reply, "name", look.name);
    if (result >= 0) result = append_entry(reply, "description", look.description);
    // A themed icon's name: "icon" is read as a serialised icon, "gicon" by older shells.
    if (result >= 0) result = append_entry(reply, "icon", look.icon);
    if (result >= 0) result = append_entry(reply, "gicon", look.icon);
    return result < 0 ? result : sd_bus_message_close_container(reply);
}

int get_result_metas(sd_bus_message* call, void* self, sd_bus_error*) {
    service_of(self).touch();
    std::vector<std::string> ids;
    int result = read_terms(call, ids);
    if (result < 0) return result;
    sd_bus_message* reply = nullptr;
    result = sd_bus_message_new_method_return(call, &reply);
    if (result >= 0) result = sd_bus_message_open_container(reply, 'a', "a{sv}");
    for (const auto& id : ids) {
        // On failure the loop is left with break rather than return, so that the unref below still
        // releases the reply.
        if (result < 0) break;
        // An id this service did not make is left out, as the shell expects.
        if (auto hit = hit_from_result_id(id)) result = append_meta(reply, id, *hit);
    }
    if (result >= 0) result = sd_bus_message_close_container(reply);
    // With no bus given, sd-bus sends on the one the message is attached to.
    if (result >= 0) result = sd_bus_send(nullptr, reply, nullptr);
    // Reached on success and failure alike; a reply that was never created is null, which
    // sd_bus_message_unref accepts.
    sd_bus_message_unref(reply);
    return result;
}

// Ends a call that returns no value: a failure becomes a D-Bus error with its own text, success an
// empty reply.
int finish_action(sd_bus_message* call, const std::optional<Failure>& failure,
                  sd_bus_error* error) {
    if (failure) return sd_bus_error_set(error, SD_BUS_ERROR_FAILED, failure->text.c_str());
    return sd_bus_reply_method_return(call, "");
}

int activate_result(sd_bus_message* call, void* self, sd_bus_error* error) {
    service_of(self).touch();
    const char* id = nullptr;
    // The id points into the message and is not freed here. The words and the number that follow
    // it in "sasu" are left unread.
    int result = sd_bus_message_read(call, "s", &id);
    if (result < 0) return result;
    auto hit = hit_from_result_id(id);
    if (!hit) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "not a Sorvane result");
    return finish_action(call, open_result(*hit), error);
}

int launch_search(sd_bus_message* call, void* self, sd_bus_error* error) {
    service_of(self).touch();
    std::vector<std::string> terms;
    int result = read_terms(call, terms);
    if (result < 0) return result;
    std::string text;
    // The separator depends on what has been gathered so far: "red" and "car" give "red car", with
    // no space in front.
    for (const auto& term : terms) text += (text.empty() ? "" : " ") + term;
    return finish_action(call, open_window_searching(text), error);
}

// Each entry gives a method's name, its argument and reply signatures, and its handler. The
// signatures must agree with what the handlers read and append. sd-bus refers to this table
// instead of copying it, so it must stay in place while registered.
const sd_bus_vtable VTABLE[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetInitialResultSet", "as", "as", get_initial_result_set,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSubsearchResultSet", "asas", "as", get_subsearch_result_set,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetResultMetas", "as", "aa{sv}", get_result_metas, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ActivateResult", "sasu", "", activate_result, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("LaunchSearch", "asu", "", launch_search, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Without a slot to hold, the registration lasts as long as the bus does. The service is passed by
// address and must live at least as long.
int add_gnome_provider(sd_bus* bus, Service& service) {
    return sd_bus_add_object_vtable(bus, nullptr, object_path("SearchProvider").c_str(), INTERFACE,
                                    VTABLE, &service);
}

}  // namespace sorvane::search_provider
