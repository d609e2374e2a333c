#include "page_bridge.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "lib/bridge.hpp"
#include "lib/request.hpp"
#include "page_scheme.hpp"

namespace sorvane::app {
namespace {

constexpr const char* HANDLER = "sorvane";
constexpr const char* EVENT_NAME = "sorvane-shell-event";
constexpr const char* SEARCH_EVENT_NAME = "sorvane-shell-search";

// The shell's script interface. Answers travel as JSON text so that the page receives exactly the
// core's values, and failures as the core's sentence. `launchSearch` is the text the window was
// opened to search for (by the desktop's search box), or null.
constexpr const char* SHELL_SCRIPT = R"JS((function () {
  'use strict';
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sorvane;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var shell = Object.freeze({
    invoke: function (command, args) {
      var message = JSON.stringify({ cmd: String(command), args: args == null ? {} : args });
      return post(message).then(function (reply) {
        var answer = JSON.parse(reply);
        if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
        return answer.ok;
      });
    },
    listen: function (event, handler) {
      window.addEventListener('sorvane-shell-event', function (e) {
        if (e.detail === event) handler();
      });
    },
    listenForSearch: function (handler) {
      window.addEventListener('sorvane-shell-search', function (e) {
        if (typeof e.detail === 'string') handler(e.detail);
      });
    },
    launchSearch: LAUNCH_SEARCH
  });
  Object.defineProperty(window, '__SV_SHELL__', { value: shell, enumerable: false });
})();)JS";

// One answer on its way to the main loop. The reply and its context are touched only there.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string text;
};

gboolean deliver(gpointer data) {
    auto* pending = static_cast<PendingReply*>(data);
    JSCValue* value = jsc_value_new_string(pending->context, pending->text.c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
    return G_SOURCE_REMOVE;
}

std::string answer_text(const Result<Json>& answer) {
    Json line = Json::object();
    if (answer.ok()) {
        line["ok"] = answer.value();
    } else {
        line["err"] = answer.error();
    }
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void answer_later(PendingReply* pending, const Result<Json>& answer) {
    pending->text = answer_text(answer);
    g_idle_add(deliver, pending);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer view) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                     {}};
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    if (uri == nullptr || !is_page_uri(uri)) {
        answer_later(pending, fail("Only Sorvane's own page may call the core."));
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    auto request = decode_request(text);
    g_free(text);
    if (!request) {
        answer_later(pending, Failure{request.error()});
        return TRUE;
    }
    dispatch(request->command, std::move(request->args),
             [pending](const Result<Json>& answer) { answer_later(pending, answer); });
    return TRUE;
}

// A text as a JavaScript string literal: every character outside ASCII escaped, so no text can end
// the literal or the script, and bytes that are not UTF-8 replaced.
std::string script_literal(const std::string& text) {
    return Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
}

// The shell script with the launch text written in.
std::string shell_script(const std::optional<std::string>& launch_search) {
    std::string script = SHELL_SCRIPT;
    const std::string literal = launch_search ? script_literal(*launch_search) : "null";
    script.replace(script.find("LAUNCH_SEARCH"), std::string_view("LAUNCH_SEARCH").size(), literal);
    return script;
}

// Fires the window event `name` on the page, with `detail` (a script literal) as its detail.
void dispatch_to_page(WebKitWebView* view, const char* name, const std::string& detail) {
    const std::string script = "window.dispatchEvent(new CustomEvent(" + script_literal(name) +
                               ", { detail: " + detail + " }));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace

void install_page_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                         const std::optional<std::string>& launch_search) {
    const std::string source = shell_script(launch_search);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content, "script-message-with-reply-received::sorvane", G_CALLBACK(on_message),
                     view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER,
                                                                           nullptr);
}

void send_page_event(WebKitWebView* view, const char* event) {
    dispatch_to_page(view, EVENT_NAME, script_literal(event));
}

void send_page_search(WebKitWebView* view, const std::string& words) {
    dispatch_to_page(view, SEARCH_EVENT_NAME, script_literal(words));
}

}  // namespace sorvane::app
