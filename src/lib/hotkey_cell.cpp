/*
 * Keeps one shortcut state behind a mutex and offers it through free functions that forward to a
 * single process-wide cell.
 */
#include "hotkey_cell.hpp"

namespace sorvane {

void HotkeyCell::registered(std::optional<std::string> label) {
    std::lock_guard guard(lock_);
    // Any earlier outcome, success or failure, makes this call do nothing.
    if (state_ != State::Empty) return;
    state_ = State::Registered;
    label_ = std::move(label);
}

void HotkeyCell::failed(std::string failure) {
    std::lock_guard guard(lock_);
    if (state_ != State::Empty) return;
    state_ = State::Failed;
    failure_ = std::move(failure);
}

void HotkeyCell::rebound(std::optional<std::string> label) {
    std::lock_guard guard(lock_);
    // Changes only the label, so a rebind that arrives before registration or after a failure is
    // dropped.
    if (state_ == State::Registered) label_ = std::move(label);
}

std::optional<std::string> HotkeyCell::label() {
    std::lock_guard guard(lock_);
    if (state_ == State::Registered) return label_;
    return std::nullopt;
}

namespace {

HotkeyCell& process_cell() {
    // Created on first use; the language makes that initialisation happen once even with several
    // threads.
    static HotkeyCell cell;
    return cell;
}

}  // namespace

void hotkey_registered(std::optional<std::string> label) {
    process_cell().registered(std::move(label));
}

void hotkey_failed(std::string failure) {
    process_cell().failed(std::move(failure));
}

void hotkey_rebound(std::optional<std::string> label) {
    process_cell().rebound(std::move(label));
}

std::optional<std::string> hotkey_label() {
    return process_cell().label();
}

}  // namespace sorvane
