#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace sorvane {

inline constexpr const char* HOTKEY_LABEL = "Ctrl Shift Space";

// The global shortcut as the desktop has bound it. The window writes the outcome of registering it
// once; a desktop that lets the user change the keys later (the desktop portal) may then give the
// bound shortcut other keys, or none. Empty until the outcome.
class HotkeyCell {
  public:
    // The first outcome wins: the shortcut bound to `label` (nothing: bound to no keys yet), or a
    // failure.
    void registered(std::optional<std::string> label);
    void failed(std::string failure);
    // The keys of the bound shortcut changed; ignored unless the shortcut was registered.
    void rebound(std::optional<std::string> label);
    // The keys of the registered shortcut; nothing while the cell is empty, holds a failure, or the
    // shortcut has no keys.
    std::optional<std::string> label();

  private:
    enum class State { Empty, Registered, Failed };
    std::mutex lock_;
    State state_ = State::Empty;
    std::optional<std::string> label_;
    std::string failure_;
};

// The process-wide cell, written by the window and read by `status`; the core host never writes it.
void hotkey_registered(std::optional<std::string> label = HOTKEY_LABEL);
void hotkey_failed(std::string failure);
void hotkey_rebound(std::optional<std::string> label);
std::optional<std::string> hotkey_label();

}  // namespace sorvane
