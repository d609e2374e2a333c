#include "portal_shortcut.hpp"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bring_forward.hpp"
#include "lib/hotkey_cell.hpp"
#include "lib/shortcut_keys.hpp"
#include "shortcut_outcome.hpp"

namespace sorvane::app {
namespace {

constexpr const char* PORTAL = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* REGISTRY = "org.freedesktop.host.portal.Registry";
constexpr const char* REQUEST = "org.freedesktop.portal.Request";
constexpr const char* SHORTCUT_ID = "bring-forward";
constexpr const char* SHORTCUT_DESCRIPTION = "Bring Sorvane forward";
// Ctrl+Shift+Space in the notation of the freedesktop shortcuts specification.
constexpr const char* PREFERRED_TRIGGER = "CTRL+SHIFT+space";
constexpr guint32 RESPONSE_SUCCESS = 0, RESPONSE_CANCELLED = 1;

using ResponseHandler = void (*)(guint32 response, GVariant* results);

// The one conversation with the portal, for the life of the process. Only the main loop touches it.
struct PortalShortcut {
    WebKitWebView* view = nullptr;
    GDBusConnection* bus = nullptr;
    std::string session;  // the session's object path, once the portal has opened it
    std::string request_path;
    guint request_subscription = 0;
    ResponseHandler on_response = nullptr;
    const char* call_failure = "";  // the reason given when the request's call itself fails
    unsigned requests = 0;
};

PortalShortcut& portal() {
    static PortalShortcut conversation;
    return conversation;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

struct VariantDeleter {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

// A call's answer: its reply, or its error.
struct Reply {
    Variant value;
    Error error;
};

Reply finish_call(GObject* bus, GAsyncResult* result) {
    GError* error = nullptr;
    Variant value(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
    return {std::move(value), Error(error)};
}

bool portal_missing(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           (error->domain == G_DBUS_ERROR && error->code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED &&
            error->code <= G_DBUS_ERROR_SPAWN_FAILED);
}

// ---- requests: a method whose answer comes later as the Response signal of a request object

// The path the portal gives a request whose handle_token is `token`.
std::string request_path_for(const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(portal().bus) + 1;  // without the ':'
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

void stop_waiting() {
    if (portal().request_subscription == 0) return;
    g_dbus_connection_signal_unsubscribe(portal().bus, portal().request_subscription);
    portal().request_subscription = 0;
}

void on_request_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    guint32 response = 0;
    GVariant* raw_results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &raw_results);
    Variant results(raw_results);
    stop_waiting();
    if (ResponseHandler handler = portal().on_response) handler(response, results.get());
}

void wait_for_response(const std::string& path) {
    stop_waiting();
    portal().request_path = path;
    portal().request_subscription = g_dbus_connection_signal_subscribe(
        portal().bus, PORTAL, REQUEST, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        on_request_response, nullptr, nullptr);
}

void on_request_sent(GObject* bus, GAsyncResult* result, gpointer) {
    const Reply reply = finish_call(bus, result);
    if (reply.error) {
        stop_waiting();
        shortcut_unavailable(portal_missing(reply.error.get()) ? "no desktop portal is running"
                                                               : portal().call_failure);
        return;
    }
    // A portal that does not honour the token names another request object; watch that one.
    const gchar* handle = nullptr;
    g_variant_get(reply.value.get(), "(&o)", &handle);
    if (portal().request_path != handle) wait_for_response(handle);
}

// Sends `method` with its arguments before a last options argument that gets the request's
// handle_token; `options` may hold further options.
void request(const char* method, GVariantBuilder* arguments, GVariantBuilder* options,
             const char* call_failure, ResponseHandler on_response) {
    std::string token = "sorvane" + std::to_string(++portal().requests);
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add_value(arguments, g_variant_builder_end(options));
    portal().on_response = on_response;
    portal().call_failure = call_failure;
    // Listening before the call, so an answer that comes at once is not missed.
    wait_for_response(request_path_for(token));
    g_dbus_connection_call(portal().bus, PORTAL, PORTAL_PATH, SHORTCUTS, method,
                           g_variant_builder_end(arguments), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_request_sent, nullptr);
}

// ---- the bound shortcut

// The keys of our shortcut in a list of (id, {description, trigger_description}) from the portal.
// A portal that binds it without describing a trigger has taken the preferred one.
std::optional<std::optional<std::string>> bound_keys(GVariant* shortcuts) {
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* raw_info = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &raw_info)) {
        Variant info(raw_info);
        if (g_strcmp0(id, SHORTCUT_ID) != 0) continue;
        const gchar* trigger = nullptr;
        if (!g_variant_lookup(info.get(), "trigger_description", "&s", &trigger))
            return std::optional<std::string>(HOTKEY_LABEL);
        return shortcut_keys_label(trigger);
    }
    return std::nullopt;
}

bool our_session(GVariant* parameters) {
    const gchar* session = nullptr;
    g_variant_get_child(parameters, 0, "&o", &session);
    return portal().session == session;
}

void on_activated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                  GVariant* parameters, gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")) || !our_session(parameters))
        return;
    const gchar* id = nullptr;
    GVariant* raw_options = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", nullptr, &id, nullptr, &raw_options);
    Variant options(raw_options);
    if (g_strcmp0(id, SHORTCUT_ID) != 0) return;
    const gchar* token = nullptr;
    g_variant_lookup(options.get(), "activation_token", "&s", &token);
    bring_forward(portal().view, GDK_CURRENT_TIME, token);
}

// The user gave the shortcut other keys (or none) in the desktop's settings.
void on_shortcuts_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa(sa{sv}))")) ||
        !our_session(parameters))
        return;
    GVariant* raw_shortcuts = nullptr;
    g_variant_get(parameters, "(&o@a(sa{sv}))", nullptr, &raw_shortcuts);
    Variant shortcuts(raw_shortcuts);
    auto keys = bound_keys(shortcuts.get());
    hotkey_rebound(keys ? *keys : std::nullopt);
}

void listen(const char* signal, GDBusSignalCallback handler) {
    g_dbus_connection_signal_subscribe(portal().bus, PORTAL, SHORTCUTS, signal, PORTAL_PATH,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, handler, nullptr,
                                       nullptr);
}

// ---- the steps, in order

void on_bound(guint32 response, GVariant* results) {
    if (response == RESPONSE_CANCELLED) return shortcut_unavailable("the binding was declined");
    if (response != RESPONSE_SUCCESS)
        return shortcut_unavailable("the desktop portal could not bind it");
    Variant shortcuts(g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    std::optional<std::optional<std::string>> keys;
    if (shortcuts) keys = bound_keys(shortcuts.get());
    if (!keys) return shortcut_unavailable("the desktop portal did not bind it");
    hotkey_registered(*keys);
}

void bind_shortcut() {
    GVariantBuilder info;
    g_variant_builder_init(&info, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&info, "{sv}", "description", g_variant_new_string(SHORTCUT_DESCRIPTION));
    g_variant_builder_add(&info, "{sv}", "preferred_trigger",
                          g_variant_new_string(PREFERRED_TRIGGER));
    GVariantBuilder arguments, options;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
    g_variant_builder_add(&arguments, "o", portal().session.c_str());
    g_variant_builder_open(&arguments, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&arguments, "(sa{sv})", SHORTCUT_ID, &info);
    g_variant_builder_close(&arguments);
    g_variant_builder_add(&arguments, "s", "");  // no parent window to hang a dialog on
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    request("BindShortcuts", &arguments, &options, "the desktop portal could not bind it",
            on_bound);
}

void on_session_created(guint32 response, GVariant* results) {
    // The handle comes as a string from most portals, as an object path from some.
    const gchar* session = nullptr;
    if (response != RESPONSE_SUCCESS ||
        !(g_variant_lookup(results, "session_handle", "&s", &session) ||
          g_variant_lookup(results, "session_handle", "&o", &session)) ||
        !g_variant_is_object_path(session))
        return shortcut_unavailable("the desktop portal could not open a shortcut session");
    portal().session = session;
    listen("Activated", on_activated);
    listen("ShortcutsChanged", on_shortcuts_changed);
    bind_shortcut();
}

void create_session() {
    GVariantBuilder arguments, options;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string("sorvane"));
    request("CreateSession", &arguments, &options,
            "the desktop portal could not open a shortcut session", on_session_created);
}

void on_version(GObject* bus, GAsyncResult* result, gpointer) {
    const Reply reply = finish_call(bus, result);
    if (reply.error)
        return shortcut_unavailable(portal_missing(reply.error.get())
                                        ? "no desktop portal is running"
                                        : "the desktop offers no global shortcuts");
    create_session();
}

void ask_version() {
    g_dbus_connection_call(portal().bus, PORTAL, PORTAL_PATH, "org.freedesktop.DBus.Properties",
                           "Get", g_variant_new("(ss)", SHORTCUTS, "version"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_version,
                           nullptr);
}

// Portals without the host registry answer with an error; they learn nothing then, and that is
// fine. A missing portal shows at the next step.
void on_registered(GObject* bus, GAsyncResult* result, gpointer) {
    finish_call(bus, result);
    ask_version();
}

// The portal must hear the application identifier before any other call of this connection.
void register_app() {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_dbus_connection_call(portal().bus, PORTAL, PORTAL_PATH, REGISTRY, "Register",
                           g_variant_new("(sa{sv})", SORVANE_APP_ID, &options), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_registered, nullptr);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    GError* raw_error = nullptr;
    portal().bus = g_bus_get_finish(result, &raw_error);
    Error error(raw_error);
    if (error) return shortcut_unavailable("there is no session bus to reach the desktop portal");
    register_app();
}

}  // namespace

void bind_portal_shortcut(WebKitWebView* view) {
    portal().view = view;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

}  // namespace sorvane::app
