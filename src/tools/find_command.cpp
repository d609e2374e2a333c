/*
 * Runs one search from the command line. parse turns the arguments into options, a request for
 * help or a usage problem, and run_find acts on whichever it gets. For a search, find makes the
 * tokens, collects hits through locate_tokens, ranks them, cuts them to the limit and writes them.
 * The order matters for what the user typed: the query is wiped once the tokens exist, and the
 * tokens once the ranking no longer needs them. Hits go to standard output and problems to
 * standard error, so a pipe receives results alone.
 */
#include "find_command.hpp"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/secure_zero.hpp"
#include "base/tokens.hpp"
#include "base/unicode.hpp"
#include "lib/hit_text.hpp"
#include "lib/locate.hpp"
#include "lib/page_order.hpp"
#include "sources/files/files_source.hpp"

namespace sorvane {
namespace {

constexpr const char* FIND_HELP =
    "Usage: sorvane-core find [OPTION]... WORD...\n"
    "\n"
    "Searches as the Sorvane window does and prints the hits best first, one per line: the path\n"
    "of a file or folder, the place in the Trash of a deleted item, the address of a web page,\n"
    "\"name (pid N)\" for a running program.\n"
    "\n"
    "  --source LIST  where to look, a comma-separated list of files, history, processes and\n"
    "                 bin (default: files,history,processes, as the window; the Trash only\n"
    "                 when asked for)\n"
    "  --limit N      print at most the N best hits\n"
    "  --json         print each hit as one JSON object per line\n"
    "  -0             print only files and Trash items, each path followed by a NUL byte and\n"
    "                 written as its exact bytes (for xargs -0)\n"
    "  --help         print this help and exit\n"
    "\n"
    "With --source bin alone, no words lists the whole Trash, most recently deleted first.\n"
    "Exit status: 0 when something was printed, 1 when nothing was found, 2 on bad usage.\n"
    "A source that fails is named on standard error; the others still answer.\n";

enum class Output { Lines, Json, NulPaths };

// Can be moved but not copied, so the query is not duplicated by accident. The destructor wipes it
// on the ways out that never reach find, such as a usage problem found after some words were read.
struct FindOptions {
    SourceIds sources;
    std::optional<std::size_t> limit;
    Output output = Output::Lines;
    std::string query;  // the words joined by spaces; wiped once the tokens are made

    FindOptions() = default;
    FindOptions(const FindOptions&) = delete;
    FindOptions& operator=(const FindOptions&) = delete;
    FindOptions(FindOptions&&) = default;
    FindOptions& operator=(FindOptions&&) = default;
    ~FindOptions() { secure_wipe(query); }
};

struct Help {};
struct Usage {
    std::string problem;
};
using Parsed = std::variant<FindOptions, Help, Usage>;

// The names the help gives, and the source ids the window uses, both accepted.
std::optional<std::string> source_id(std::string_view name) {
    if (name == "files" || name == "history") return std::string(name);
    if (name == "processes" || name == "proc") return std::string("proc");
    if (name == "bin" || name == "trash") return std::string("trash");
    return std::nullopt;
}

// Adds the ids of a comma-separated list, each once: "bin,trash" adds "trash" a single time. An
// empty name, as in "files,,bin" or after a trailing comma, is refused as unknown. Names before a
// bad one have already been added by then, which does not matter because parse gives up.
std::optional<Usage> add_sources(std::string_view list, SourceIds& sources) {
    while (true) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        auto id = source_id(name);
        if (!id) return Usage{"unknown source \"" + std::string(name) + "\""};
        if (!wants(sources, *id)) sources.push_back(*id);
        if (comma == std::string_view::npos) return std::nullopt;
        list.remove_prefix(comma + 1);
    }
}

// from_chars accepts no leading space or sign for an unsigned type and reports overflow as an
// error. Comparing end with the end of the text refuses a number followed by anything else, such
// as "12x".
std::optional<std::size_t> whole_number(std::string_view text) {
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The value of "--name VALUE" or "--name=VALUE"; advances past a separate value.
std::optional<std::string_view> option_value(std::string_view argument, std::string_view name,
                                             int& i, int argc, const char* const* argv) {
    // An empty value after "=" still counts as given; the caller's own check then refuses it,
    // since "" is neither a source nor a number.
    if (argument.size() > name.size() && argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    if (i + 1 >= argc) return std::nullopt;
    // Moves the loop index of parse forward, so the value is not read again as a word. The next
    // argument is taken whatever it looks like, even with a leading dash.
    return std::string_view(argv[++i]);
}

// Needs an exact name or a "=" right behind it, so "--limited" is not taken for "--limit".
bool is_option(std::string_view argument, std::string_view name) {
    return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                argument[name.size()] == '=');
}

// Reads from left to right and stops at the first problem or --help, so whichever comes first
// decides. Options and words may be mixed.
Parsed parse(int argc, const char* const* argv) {
    FindOptions options;
    bool sources_given = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // A lone "-" is a word, and after "--" so is everything else, which makes it possible to
        // search for words that begin with a dash.
        if (options_end || !argument.starts_with('-') || argument == "-") {
            if (!options.query.empty()) options.query += ' ';
            options.query += argument;
        } else if (argument == "--") {
            options_end = true;
        } else if (argument == "--help") {
            return Help{};
        } else if (argument == "--json") {
            options.output = Output::Json;
        } else if (argument == "-0") {
            options.output = Output::NulPaths;
        } else if (is_option(argument, "--source")) {
            auto list = option_value(argument, "--source", i, argc, argv);
            if (!list) return Usage{"--source needs a list of sources"};
            // A second --source adds to the first, whereas a later --limit or output form replaces
            // the earlier one.
            if (auto problem = add_sources(*list, options.sources)) return *problem;
            sources_given = true;
        } else if (is_option(argument, "--limit")) {
            auto value = option_value(argument, "--limit", i, argc, argv);
            auto number = value ? whole_number(*value) : std::nullopt;
            if (!number) return Usage{"--limit needs a whole number"};
            options.limit = number;
        } else {
            return Usage{"unknown option " + std::string(argument)};
        }
    }
    // The defaults are filled in only when no --source was given; adding them earlier would make
    // it impossible to leave one out.
    if (!sources_given) options.sources = {"files", "history", "proc"};
    return options;
}

int bad_usage(const std::string& problem) {
    std::fprintf(stderr, "sorvane-core find: %s\n\n%s", problem.c_str(), FIND_HELP);
    return 2;
}

// Writes by length rather than as a C string, and puts the end character separately because it may
// be a NUL.
void write_record(const std::string& text, char end) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc(end, stdout);
}

// Writes each hit in the chosen form; answers how many were written.
std::size_t write_hits(const Hits& hits, Output output) {
    std::size_t written = 0;
    for (const auto& hit : hits) {
        switch (output) {
            case Output::Lines:
                write_record(to_valid_utf8(hit_line(hit)), '\n');
                break;
            case Output::Json:
                write_record(to_json(hit).dump(-1, ' ', false, Json::error_handler_t::replace),
                             '\n');
                break;
            case Output::NulPaths: {
                auto file = hit_file(hit);
                // This continue belongs to the for loop and passes over the count below. If no hit
                // has a file, the result is 0 and the command exits with 1.
                if (!file) continue;
                write_record(*file, '\0');
                break;
            }
        }
        ++written;
    }
    std::fflush(stdout);
    return written;
}

int find(FindOptions& options) {
    Tokens tokens = make_tokens(options.query);
    secure_wipe(options.query);
    // True only when the Trash is the sole source: "--source bin" may go without words, "--source
    // bin,files" may not.
    const bool whole_bin = options.sources == SourceIds{"trash"};
    if (tokens.empty() && !whole_bin) return bad_usage("give at least one word to look for");
    // The window searches again as the home folder's listing grows; a command runs once.
    if (wants(options.sources, "files")) complete_files_listing();
    // The window asks each source for 400 hits; a larger --limit asks for as many.
    const std::size_t per_source = std::max<std::size_t>(DEFAULT_LIMIT, options.limit.value_or(0));
    // With --limit 10 each source is still asked for the default number, so the ten printed are
    // the best of a wider choice; --limit 1000 raises the request to 1000, as far as MAX_LIMIT
    // allows.
    LocateOutcome found =
        locate_tokens(tokens, options.sources, std::min(per_source, MAX_LIMIT), std::nullopt);
    // Errors are reported but leave the exit status alone, which depends on whether anything was
    // written.
    for (const auto& error : found.errors)
        std::fprintf(stderr, "sorvane-core find: %s\n", to_valid_utf8(error).c_str());
    sort_as_page(found.hits, tokens, time_weight(options.sources), now_ms());
    tokens.wipe();
    // Cutting has to follow sorting, or good hits from a later source could be lost. A limit of 0
    // prints nothing and ends with status 1.
    if (options.limit && found.hits.size() > *options.limit) found.hits.resize(*options.limit);
    return write_hits(found.hits, options.output) > 0 ? 0 : 1;
}

}  // namespace

int run_find(int argc, const char* const* argv) {
    Parsed parsed = parse(argc, argv);
    if (std::holds_alternative<Help>(parsed)) {
        std::fputs(FIND_HELP, stdout);
        return 0;
    }
    if (auto* usage = std::get_if<Usage>(&parsed)) return bad_usage(usage->problem);
    return find(std::get<FindOptions>(parsed));
}

}  // namespace sorvane
