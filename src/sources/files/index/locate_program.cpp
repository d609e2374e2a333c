#include "locate_program.hpp"

#include <unordered_set>

#include "base/secure_zero.hpp"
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

std::vector<std::string> arguments(const IndexKind& kind, std::size_t count, bool base_names,
                                   const Tokens& tokens) {
    std::vector<std::string> out = {"-d", kind.database, "-i", "-l", std::to_string(count)};
    if (base_names) out.push_back("-b");
    if (kind.takes_all) out.push_back("-A");
    out.push_back("--");
    for (const auto& token : tokens) out.push_back(literal_pattern(token));
    return out;
}

Result<std::vector<std::string>> run_locate(const IndexKind& kind,
                                            std::vector<std::string>& arguments) {
    auto lines = platform::run_lines(kind.program, arguments, HIDDEN_VARIABLES);
    secure_wipe(arguments);
    return lines;
}

void append_new(std::vector<std::string>& into, std::vector<std::string>&& more) {
    std::unordered_set<std::string> seen(into.begin(), into.end());
    for (auto& line : more)
        if (seen.insert(line).second) into.push_back(std::move(line));
}

}  // namespace

Result<std::vector<std::string>> locate_program_search(const IndexKind& kind, const Tokens& tokens,
                                                       std::size_t limit) {
    if (tokens.empty()) return std::vector<std::string>{};
    auto by_name = arguments(kind, limit, /*base_names=*/true, tokens);
    auto found = run_locate(kind, by_name);
    if (!found || found->size() > SHORT_ANSWER) return found;
    auto by_path = arguments(kind, limit, /*base_names=*/false, tokens);
    auto more = run_locate(kind, by_path);
    if (!more) return more;
    append_new(*found, std::move(*more));
    return found;
}

Result<std::vector<std::string>> locate_program_place_search(const IndexKind& kind,
                                                             const Tokens& tokens,
                                                             std::size_t limit,
                                                             const std::string& place) {
    if (tokens.empty()) return std::vector<std::string>{};
    auto args = arguments(kind, 4 * limit, /*base_names=*/false, tokens);
    args.push_back(literal_pattern(place));
    auto found = run_locate(kind, args);
    if (!found) return found;
    std::vector<std::string> inside;
    for (auto& line : *found)
        if (line.starts_with(place)) inside.push_back(std::move(line));
    return inside;
}

}  // namespace sorvane
