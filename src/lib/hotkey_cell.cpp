#include "hotkey_cell.hpp"

#include <atomic>

namespace sorvane {
namespace {

enum class HotkeyState { Empty, Registered, Failed };

// Set once; the failure text is written before the state is published, so readers need no lock.
std::atomic<HotkeyState> state{HotkeyState::Empty};
std::string failure_text;

void publish(HotkeyState next) {
    HotkeyState expected = HotkeyState::Empty;
    state.compare_exchange_strong(expected, next, std::memory_order_release);
}

}  // namespace

void hotkey_registered() {
    publish(HotkeyState::Registered);
}

void hotkey_failed(std::string failure) {
    if (state.load(std::memory_order_acquire) != HotkeyState::Empty) return;
    failure_text = std::move(failure);
    publish(HotkeyState::Failed);
}

std::optional<std::string> hotkey_label() {
    if (state.load(std::memory_order_acquire) == HotkeyState::Registered) return HOTKEY_LABEL;
    return std::nullopt;
}

}  // namespace sorvane
