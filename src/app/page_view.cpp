#include "page_view.hpp"

#include <filesystem>
#include <string>

#include "page_bridge.hpp"
#include "page_scheme.hpp"

namespace sorvane::app {
namespace {

// Defence in depth below the policy: no load of any network scheme, whoever asks for it.
constexpr const char* NETWORK_FILTER = R"([
  {"trigger": {"url-filter": "^https?://"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?://"}, "action": {"type": "block"}}
])";

// The page's local storage (its settings) is the one thing kept, under $XDG_DATA_HOME/sorvane;
// every other store of the engine lives in the scratch folder.
WebKitWebsiteDataManager* create_data_manager(const std::string& scratch) {
    // Without a scratch folder nothing may be written: the settings then last for this run only.
    if (scratch.empty()) return webkit_website_data_manager_new_ephemeral();
    std::string local_storage = std::string(g_get_user_data_dir()) + "/sorvane/localstorage";
    std::string data = scratch + "/data", cache = scratch + "/cache";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
        "local-storage-directory", local_storage.c_str(), nullptr);
    webkit_website_data_manager_set_itp_enabled(manager, FALSE);
    webkit_website_data_manager_set_persistent_credential_storage_enabled(manager, FALSE);
    webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(manager),
                                            WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
    return manager;
}

WebKitSettings* create_settings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_html5_local_storage(settings, TRUE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    return settings;
}

// Navigation stays on the page's own origin; no new windows.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && is_page_uri(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Sorvane");
    webkit_application_info_set_version(info, SORVANE_VERSION_MAJOR, SORVANE_VERSION_MINOR,
                                        SORVANE_VERSION_PATCH);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), view);
}

}  // namespace

struct PageLoad {
    std::string folder;  // where the filter is compiled; empty: no filter
    WebKitWebView* view = nullptr;
    bool compiled = false;
    WebKitUserContentFilter* filter = nullptr;  // null when the compile failed
};

namespace {

// Both the filter and the view are there: put the filter in front of the page and load it.
void load_now(PageLoad* load) {
    if (load->filter != nullptr) {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(load->view),
                                               load->filter);
        webkit_user_content_filter_unref(load->filter);
    }
    webkit_web_view_load_uri(load->view, PAGE_URI);
    g_object_unref(load->view);
    delete load;
}

void on_filter_saved(GObject* store, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<PageLoad*>(data);
    GError* error = nullptr;
    // On failure the policy still forbids every connection; the filter only doubles it.
    load->filter = webkit_user_content_filter_store_save_finish(
        WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    g_clear_error(&error);
    load->compiled = true;
    g_object_unref(store);
    // The compiled filter is held in memory from here on; its file is not kept.
    std::error_code ignored;
    std::filesystem::remove_all(load->folder, ignored);
    if (load->view != nullptr) load_now(load);
}

}  // namespace

WebKitWebView* create_page_view(const std::string& scratch, bool automation,
                                const std::optional<std::string>& launch_search) {
    WebKitWebsiteDataManager* data = create_data_manager(scratch);
    WebKitWebContext* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitSettings* settings = create_settings();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    install_page_bridge(content, view, launch_search);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    }
    g_object_unref(context);  // the view holds it
    return view;
}

PageLoad* start_page_load(const std::string& scratch) {
    auto* load = new PageLoad;
    if (scratch.empty()) {
        load->compiled = true;
        return load;
    }
    load->folder = scratch + "/filter";
    WebKitUserContentFilterStore* store =
        webkit_user_content_filter_store_new(load->folder.c_str());
    GBytes* rules =
        g_bytes_new_static(NETWORK_FILTER, std::char_traits<char>::length(NETWORK_FILTER));
    webkit_user_content_filter_store_save(store, "network", rules, nullptr, on_filter_saved, load);
    g_bytes_unref(rules);
    return load;
}

void load_page_when_ready(PageLoad* load, WebKitWebView* view) {
    load->view = WEBKIT_WEB_VIEW(g_object_ref(view));
    if (load->compiled) load_now(load);
}

}  // namespace sorvane::app
