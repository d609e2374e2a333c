// The app's page view in a window of its own, with one more user script at the start of the
// document: it runs after the shell's script and before any script of the page, so it sees each
// state the page shows on its way to the first paint. The script reports once through the message
// handler "probe"; the probe prints that report on one line and exits.
// Usage: first_paint_probe SCRIPT_FILE   (exits 2 when no report comes within a minute)

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/page_view.hpp"
#include "app/scratch_folder.hpp"

namespace {

constexpr unsigned REPORT_SECONDS = 60;

int exit_code = 2;

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    std::fflush(stdout);
    g_free(text);
    exit_code = 0;
    gtk_main_quit();
}

gboolean on_no_report(gpointer) {
    std::fputs("first_paint_probe: the page sent no report\n", stderr);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    if (argc != 2 || !read_file(argv[1], script)) {
        std::fputs("usage: first_paint_probe SCRIPT_FILE\n", stderr);
        return 1;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("first_paint_probe: no display\n", stderr);
        return 1;
    }
    sorvane::app::ScratchFolder scratch;
    sorvane::app::PageLoad* load = sorvane::app::start_page_load(scratch.path());
    WebKitWebView* view = sorvane::app::create_page_view(scratch.path(), /*automation=*/false,
                                                         /*launch_search=*/std::nullopt);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* probe =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);
    g_signal_connect(content, "script-message-received::probe", G_CALLBACK(on_report), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "probe");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Sorvane probe");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    sorvane::app::load_page_when_ready(load, view);
    g_timeout_add_seconds(REPORT_SECONDS, on_no_report, nullptr);
    gtk_main();
    gtk_widget_destroy(window);
    return exit_code;
}
