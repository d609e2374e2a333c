#include "locate_program.hpp"

#include <optional>
#include <unordered_set>

#include "base/secure_zero.hpp"
#include "base/unicode.hpp"
#include "platform/run_lines.hpp"

namespace sorvane {
namespace {

// A base-name pass this short may miss paths whose tokens sit in folder names.
constexpr std::size_t SHORT_ANSWER = 39;

// The program reads LOCATE_PATH too and would add its databases to ours, listing rows twice.
const std::vector<std::string> HIDDEN_VARIABLES = {"LOCATE_PATH"};

// A token or place as a pattern the program matches as plain text. Text holding "*", "?", "[" or a
// backslash would be read as a glob against the whole name or path (or lose its backslashes) and
// match next to nothing, so it becomes a glob with those characters escaped and "*" at both ends.
std::string literal_pattern(const std::string& text) {
    if (text.find_first_of("*?[\\") == std::string::npos) return text;
    std::string pattern = "*";
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '*';
    return pattern;
}

// The longest stretch of `text` made of bytes that `keep` accepts.
template <typename Keep>
std::string longest_run(const std::string& text, Keep keep) {
    std::size_t best_start = 0, best_length = 0, start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && keep(static_cast<unsigned char>(text[at]))) continue;
        if (at - start > best_length) {
            best_start = start;
            best_length = at - start;
        }
        start = at + 1;
    }
    return text.substr(best_start, best_length);
}

// The program's case-blind matching folds ASCII letters as we do, but not every other character:
// "İ" lower-cases to "i" and a combining dot and the Kelvin sign to "k" here, not there, and it may
// fold other letters its own way. Its plain ASCII apart from "i" and "k" it matches exactly as we
// do, so that part of a token finds every path we would match (and some more, which the ranking's
// own check drops). Tokens without such a part are left out; nothing when no token has one.
std::optional<std::vector<std::string>> wider_patterns(const Tokens& tokens) {
    std::vector<std::string> patterns;
    bool widened = false;
    for (const auto& token : tokens) {
        std::string run =
            longest_run(token, [](unsigned char c) { return c < 0x80 && c != 'i' && c != 'k'; });
        if (run != token) widened = true;
        if (!run.empty()) patterns.push_back(std::move(run));
    }
    if (!widened || patterns.empty()) return std::nullopt;
    return patterns;
}

std::vector<std::string> token_patterns(const Tokens& tokens) {
    return {tokens.begin(), tokens.end()};
}

std::vector<std::string> arguments(const IndexKind& kind, std::size_t count, bool base_names,
                                   const std::vector<std::string>& patterns) {
    std::vector<std::string> out = {"-d", kind.database, "-i", "-0", "-l", std::to_string(count)};
    if (base_names) out.push_back("-b");
    if (kind.takes_all) out.push_back("-A");
    out.push_back("--");
    for (const auto& pattern : patterns) out.push_back(literal_pattern(pattern));
    return out;
}

// Records end with a NUL byte, so a name holding a line feed comes through whole.
Result<std::vector<std::string>> run_locate(const IndexKind& kind,
                                            std::vector<std::string>& arguments) {
    auto paths = platform::run_records(kind.program, arguments, HIDDEN_VARIABLES);
    secure_wipe(arguments);
    return paths;
}

void append_new(std::vector<std::string>& into, std::vector<std::string>&& more) {
    std::unordered_set<std::string> seen(into.begin(), into.end());
    for (auto& line : more)
        if (seen.insert(line).second) into.push_back(std::move(line));
}

Result<std::vector<std::string>> names_then_paths(const IndexKind& kind,
                                                  std::vector<std::string>& patterns,
                                                  std::size_t count) {
    auto by_name = arguments(kind, count, /*base_names=*/true, patterns);
    auto found = run_locate(kind, by_name);
    if (found && found->size() <= SHORT_ANSWER) {
        auto by_path = arguments(kind, count, /*base_names=*/false, patterns);
        auto more = run_locate(kind, by_path);
        if (!more)
            found = std::move(more);
        else
            append_new(*found, std::move(*more));
    }
    secure_wipe(patterns);
    return found;
}

}  // namespace

Result<std::vector<std::string>> locate_program_search(const IndexKind& kind, const Tokens& tokens,
                                                       std::size_t limit) {
    if (tokens.empty() || limit == 0) return std::vector<std::string>{};
    auto patterns = token_patterns(tokens);
    auto found = names_then_paths(kind, patterns, limit);
    if (!found) return found;
    if (auto wider = wider_patterns(tokens)) {
        // The wider patterns also find paths that the ranking's check drops: ask for more.
        auto more = names_then_paths(kind, *wider, 4 * limit);
        if (!more) return more;
        append_new(*found, std::move(*more));
    }
    return found;
}

Result<std::vector<std::string>> locate_program_place_search(const IndexKind& kind,
                                                             const Tokens& tokens,
                                                             std::size_t limit,
                                                             const std::string& place) {
    if (tokens.empty() || limit == 0) return std::vector<std::string>{};
    auto patterns = wider_patterns(tokens).value_or(token_patterns(tokens));
    // The program may not match bytes that are not UTF-8 at all; the place's longest plain-ASCII
    // stretch narrows the answer just as well, and the prefix check below makes it exact.
    patterns.push_back(is_valid_utf8(place) ? place : longest_run(place, [](unsigned char c) {
        return c < 0x80;
    }));
    auto args = arguments(kind, 4 * limit, /*base_names=*/false, patterns);
    secure_wipe(patterns);
    auto found = run_locate(kind, args);
    if (!found) return found;
    std::vector<std::string> inside;
    for (auto& path : *found)
        if (path.starts_with(place)) inside.push_back(std::move(path));
    return inside;
}

}  // namespace sorvane
