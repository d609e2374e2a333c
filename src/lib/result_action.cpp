#include "result_action.hpp"

#include "base/unicode.hpp"
#include "hit_text.hpp"
#include "open_bin.hpp"
#include "platform/detached_program.hpp"
#include "platform/klipper.hpp"
#include "reveal.hpp"

namespace sorvane {
namespace {

// The window, found on PATH as the package installs it.
constexpr const char* WINDOW_PROGRAM = "sorvane";

std::optional<Failure> failure_of(const Result<Json>& answer) {
    if (answer) return std::nullopt;
    return fail(answer.error());
}

}  // namespace

std::optional<Failure> open_result(const Hit& hit) {
    if (hit.s == "history") return failure_of(reveal(std::nullopt, hit.url));
    if (hit.s == "trash") return failure_of(open_bin());
    if (hit.s == "proc") return open_window_searching(program_name(hit).name);
    return failure_of(reveal(hit_file(hit).value_or(hit.p), std::nullopt));
}

std::optional<Failure> show_result_in_folder(const Hit& hit) {
    auto file = hit_file(hit);
    if (!file && hit.s == "proc") file = hit.p;
    if (!file) return fail("nothing to reveal");
    return failure_of(reveal(*file, std::nullopt));
}

std::optional<Failure> copy_result_path(const Hit& hit) {
    return platform::copy_with_klipper(to_valid_utf8(hit_line(hit)));
}

std::optional<Failure> open_window_searching(const std::string& text) {
    // One argument with the text after "=", so no search text can pass for another option.
    return platform::start_detached(WINDOW_PROGRAM, {"--search=" + text});
}

}  // namespace sorvane
