/*
 * Answers a search, from decoding the page's arguments to building the JSON reply.
 * `prepare_locate` checks the arguments and returns a job; the job calls `locate`, which goes
 * through `locate_hits` to `locate_tokens`. That last step searches either one scoped place or the
 * sources side by side. The query text is wiped as soon as its tokens exist, and the tokens once
 * the search returns.
 */
#include "locate.hpp"

#include <chrono>
#include <memory>

#include "base/args.hpp"
#include "base/path_bytes.hpp"
#include "base/secure_zero.hpp"
#include "base/tokens.hpp"
#include "source_fanout.hpp"
#include "sources/bin/bin_source.hpp"
#include "sources/files/files_source.hpp"
#include "sources/files/place_search.hpp"
#include "sources/history/history_source.hpp"
#include "sources/processes/processes_source.hpp"
#include "tabs_source.hpp"

namespace sorvane {
namespace {

using Clock = std::chrono::steady_clock;

double millis_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

LocateOutcome scoped_search(const Scope& scope, const Tokens& tokens, std::size_t limit,
                            Clock::time_point start) {
    SourceAnswer found = place_search(scope, tokens, limit);
    // A failed search is still an outcome: no hits, the time spent and one error line.
    if (!found) return {{}, millis_since(start), {"files: " + found.error()}};
    return {std::move(*found), millis_since(start), {}};
}

// An empty query is allowed only when `trash` is the sole source; `trash` together with `files`
// finds nothing.
bool searches_anything(const Tokens& tokens, const SourceIds& sources) {
    return !tokens.empty() || (sources.size() == 1 && sources[0] == "trash");
}

LocateOutcome search_every_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit,
                                  Clock::time_point start) {
    // The lambdas hold references to the caller's tokens and sources, so they must all have ended
    // before this returns.
    Gathered gathered = fan_out({
        {"files", [&] { return files_source(sources, tokens, limit); }},
        {"history", [&] { return history_source(sources, tokens, limit); }},
        {"processes", [&] { return SourceAnswer(processes_source(sources, tokens)); }},
        {"tabs", [] { return SourceAnswer(tabs_source()); }},
        {"bin", [&] { return bin_source(sources, tokens); }},
    });
    return {std::move(gathered.hits), millis_since(start), std::move(gathered.errors)};
}

}  // namespace

std::size_t effective_limit(std::optional<std::uint64_t> limit) {
    if (!limit) return DEFAULT_LIMIT;
    // The minimum is taken in 64 bits before the cast, so a huge limit becomes `MAX_LIMIT` instead
    // of being cut to a narrower `size_t`. A limit of 0 stays 0.
    return static_cast<std::size_t>(std::min<std::uint64_t>(*limit, MAX_LIMIT));
}

// Covers requests that never reach `locate_hits`, such as one dropped because a later argument was
// bad.
LocateRequest::~LocateRequest() {
    secure_wipe(query);
}

LocateOutcome locate_tokens(const Tokens& tokens, const SourceIds& sources, std::size_t limit,
                            const std::optional<Scope>& scope) {
    const auto start = Clock::now();
    // A scope takes precedence: `sources` is then ignored, and the empty-query rule below is not
    // applied here.
    if (scope) return scoped_search(*scope, tokens, limit, start);
    if (!searches_anything(tokens, sources)) return {};
    return search_every_source(sources, tokens, limit, start);
}

// Uses the request up: the query is wiped, so running the same request again would search for
// nothing.
LocateOutcome locate_hits(LocateRequest& request) {
    Tokens tokens = make_tokens(request.query);
    secure_wipe(request.query);
    LocateOutcome out =
        locate_tokens(tokens, request.sources, effective_limit(request.limit), request.scope);
    tokens.wipe();
    return out;
}

Json locate(LocateRequest& request) {
    LocateOutcome found = locate_hits(request);
    Json out = Json::object();
    out["hits"] = to_json(found.hits);
    out["ms"] = found.ms;
    out["errors"] = found.errors;
    return out;
}

namespace {

// Has three results: a failure for a malformed scope, an empty optional when none was given, and
// otherwise the decoded scope.
Result<std::optional<Scope>> decode_scope(ArgReader& reader) {
    Json* value = reader.optional("scope");
    if (value == nullptr) return std::optional<Scope>();
    if (!value->is_object())
        return reader.invalid(
            "scope", "invalid type: " + describe_json_type(*value) + ", expected struct Scope");
    auto path = value->find("path");
    if (path == value->end()) return reader.invalid("scope", "missing field `path`");
    if (!path->is_string())
        return reader.invalid("scope",
                              "invalid type: " + describe_json_type(*path) + ", expected a string");
    // `check_path` returns a value only when it refuses the path, so a set result is the error to
    // pass on.
    if (auto refused = reader.check_path("scope", path->get_ref<const std::string&>()))
        return std::move(*refused);
    auto indexed = value->find("indexed");
    if (indexed == value->end()) return reader.invalid("scope", "missing field `indexed`");
    if (!indexed->is_boolean())
        return reader.invalid(
            "scope", "invalid type: " + describe_json_type(*indexed) + ", expected a boolean");
    std::optional<std::string> escaped;
    auto path_bytes = value->find("path_bytes");
    // A null `path_bytes` counts as absent, leaving `path` alone to name the folder.
    if (path_bytes != value->end() && !path_bytes->is_null()) {
        if (!path_bytes->is_string())
            return reader.invalid("scope", "invalid type: " + describe_json_type(*path_bytes) +
                                               ", expected a string for `path_bytes`");
        escaped = path_bytes->get<std::string>();
    }
    std::string refusal;
    auto bytes = resolve_path_bytes(path->get<std::string>(), escaped, refusal);
    // `refusal` is filled by the call above and is the message used when no bytes come back.
    if (!bytes) return fail(refusal);
    return std::optional<Scope>(Scope{std::move(*bytes), indexed->get<bool>()});
}

}  // namespace

Result<Job> prepare_locate(Json& args) {
    ArgReader reader("locate", args);
    auto query = reader.text("query");
    if (!query) return Failure{query.error()};
    // Shared so that copies of the job refer to one request, which keeps a single query text to
    // wipe.
    auto request = std::make_shared<LocateRequest>();
    request->query = std::move(*query);
    // Moving a short string can leave its characters behind in the source, so the source is wiped
    // as well.
    secure_wipe(*query);
    auto sources = reader.texts("sources");
    if (!sources) return Failure{sources.error()};
    auto limit = reader.optional_count("limit");
    if (!limit) return Failure{limit.error()};
    auto scope = decode_scope(reader);
    if (!scope) return Failure{scope.error()};
    request->sources = std::move(*sources);
    // May still be empty here; `effective_limit` puts in the default when the job runs.
    request->limit = *limit;
    request->scope = std::move(*scope);
    return Job([request] { return Result<Json>(locate(*request)); });
}

}  // namespace sorvane
