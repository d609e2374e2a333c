/*
 * Turns GTK's callback-driven folder dialog into a blocking call. The asking thread keeps the
 * request on its own stack and waits on a future, while the main loop shows the dialog and the
 * response handler fulfils the promise. A cancelled dialog yields no path.
 */
#include "folder_picker.hpp"

#include <future>
#include <optional>
#include <string>

#include "lib/pick_folder.hpp"

namespace sorvane::app {
namespace {

GtkWindow* picker_parent = nullptr;

struct PickerRequest {
    std::string title;
    std::promise<std::optional<std::string>> chosen;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<PickerRequest*>(data);
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
        // A location that is not a local file has no path and counts as no choice.
        char* local = file != nullptr ? g_file_get_path(file) : nullptr;
        if (local != nullptr) path = local;
        g_free(local);
        if (file != nullptr) g_object_unref(file);
    }
    // Wakes the waiting thread, whose stack holds the request, so nothing may touch `request`
    // after this.
    request->chosen.set_value(std::move(path));
    // Drops the reference from show_picker, which kept the dialog alive until the answer.
    g_object_unref(dialog);
}

gboolean show_picker(gpointer data) {
    auto* request = static_cast<PickerRequest*>(data);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request->title.c_str(), picker_parent,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return G_SOURCE_REMOVE;
}

// Must run off the main loop's thread: waiting there would stop the loop that has to deliver the
// response.
std::optional<std::string> pick_on_main_loop(const std::string& title) {
    PickerRequest request{title, {}};
    auto chosen = request.chosen.get_future();
    g_main_context_invoke(nullptr, show_picker, &request);
    return chosen.get();
}

}  // namespace

void install_folder_picker(GtkWindow* parent) {
    picker_parent = parent;
    set_folder_picker(pick_on_main_loop);
}

}  // namespace sorvane::app
