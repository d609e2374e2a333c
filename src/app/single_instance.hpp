#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace sorvane::app {

// One window per session. A start while the window is open hands its arguments to that window,
// which comes forward (with the start's words in its search field, for the desktop's search box),
// instead of opening a second window beside it.
class SingleInstance {
  public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() { release(); }

    // True when the open window took this start: the process has nothing left to do. False when
    // this start opens a window: no session bus, no window open, one that could not answer (it
    // was closing), or `may_hand_over` false (a copy that WebDriver drives keeps its own window,
    // as its driver waits for it). A start that opens the first window receives later ones.
    bool handed_to_open_window(int argc, char** argv, bool may_hand_over);

    // From now on, later starts are handed to `view`.
    void receive_starts(WebKitWebView* view);

    // Gives the session's name up, so that a start after the window closed opens its own.
    void release();

  private:
    GApplication* application_ = nullptr;
};

}  // namespace sorvane::app
