#include "app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

#include "bring_forward.hpp"
#include "folder_picker.hpp"
#include "global_shortcut.hpp"
#include "help_text.hpp"
#include "launch_arguments.hpp"
#include "lib/about_arguments.hpp"
#include "lib/native_messaging_launch.hpp"
#include "page_view.hpp"
#include "scratch_folder.hpp"
#include "single_instance.hpp"

namespace sorvane::app {
namespace {

constexpr int WIDTH = 1180, HEIGHT = 820;
constexpr int MIN_WIDTH = 380, MIN_HEIGHT = 560;

GtkWindow* create_main_window(WebKitWebView* view) {
    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_set_name(GTK_WIDGET(window), MAIN_WINDOW_LABEL);
    gtk_window_set_title(window, "Sorvane");
    gtk_window_set_default_size(window, WIDTH, HEIGHT);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(GTK_WIDGET(view), MIN_WIDTH, MIN_HEIGHT);
    // Files dropped on the window are the window's, not the page's.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    return window;
}

gboolean quit_main_loop(gpointer) {
    if (gtk_main_level() > 0) gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run_app(int argc, char** argv) {
    if (is_native_messaging_launch(argc, argv)) return 0;
    if (auto answer = about_answer(argc, argv, APP_HELP)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    const bool automation = has_switch(argc, argv, "--automation");
    const auto search = launch_search(argc, argv);
    // The desktop matches the window to its entry by this name: the X11 WM_CLASS (both parts)
    // and the Wayland app id. The icon is looked up by the same name.
    g_set_prgname(SORVANE_APP_ID);
    g_set_application_name("Sorvane");
    // Before GTK starts, which takes the desktop's activation token out of the environment.
    SingleInstance instance;
    if (instance.handed_to_open_window(argc, argv, !automation)) return 0;
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("error while running Sorvane\n", stderr);
        return 1;
    }
    gdk_set_program_class(SORVANE_APP_ID);
    gtk_window_set_default_icon_name(SORVANE_APP_ID);
    // Asked to stop, close as the window would, so the scratch folder goes too.
    g_unix_signal_add(SIGTERM, quit_main_loop, nullptr);
    g_unix_signal_add(SIGINT, quit_main_loop, nullptr);
    // The graphics driver's shader cache is not worth a file in the user's home.
    g_setenv("MESA_SHADER_CACHE_DISABLE", "true", FALSE);
    ScratchFolder scratch;
    PageLoad* load = start_page_load(scratch.path());
    WebKitWebView* view = create_page_view(scratch.path(), automation, search);
    instance.receive_starts(view);
    GtkWindow* window = create_main_window(view);
    install_folder_picker(window);
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_window_present(window);
    load_page_when_ready(load, view);
    register_global_shortcut(view);
    gtk_main();
    instance.release();
    return 0;
}

}  // namespace sorvane::app
