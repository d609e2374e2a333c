/*
 * Builds the text a browser history search hands to SQLite and converts what the rows bring back.
 * query_profile opens the address from database_uri, prepares history_statement and binds one
 * history_like_pattern per token; page_hit then puts each row through url_host and visit_time_ms.
 * No state is kept between calls.
 */
#include "history_query.hpp"

namespace sorvane {

std::string database_uri(std::string_view path) {
    std::string uri = "file://";
    if (!path.starts_with('/')) uri += '/';
    for (char c : path) {
        switch (c) {
            case ' ':
                uri += "%20";
                break;
            case '#':
                uri += "%23";
                break;
            case '%':
                uri += "%25";
                break;
            case '?':
                uri += "%3F";
                break;
            default:
                uri += c;
        }
    }
    uri += "?mode=ro&immutable=1";
    return uri;
}

std::string history_like_pattern(std::string_view token) {
    std::string pattern = "%";
    pattern.reserve(token.size() + 8);
    for (char c : token) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// token_count must be at least 1: with none, AND would stand directly before ORDER BY and the
// statement would not prepare. history_source returns early for empty tokens.
std::string history_statement(bool firefox, std::size_t token_count, std::size_t cap) {
    const std::string time = firefox ? "last_visit_date" : "last_visit_time";
    const std::string table = firefox ? "moz_places" : "urls";
    std::string clauses;
    // SQLite numbers parameters from 1, and both LIKEs share one number, so each token is bound
    // once.
    for (std::size_t i = 1; i <= token_count; ++i) {
        const std::string param = "?" + std::to_string(i);
        if (i > 1) clauses += " AND ";
        clauses += "(lower(coalesce(title,'')) LIKE " + param + " ESCAPE '\\' OR lower(url) LIKE " +
                   param + " ESCAPE '\\')";
    }
    return "SELECT url, coalesce(title,''), " + time + " FROM " + table + " WHERE " + time +
           " IS NOT NULL AND " + clauses + " ORDER BY " + time + " DESC LIMIT " +
           std::to_string(cap);
}

std::string_view url_host(std::string_view url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme_end + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

std::int64_t visit_time_ms(std::int64_t stored, bool firefox) {
    // Milliseconds between 1601-01-01 and 1970-01-01, the two epochs.
    constexpr std::int64_t windows_epoch_offset_ms = 11'644'473'600'000;
    // For example, 11'644'473'601'000'000 stored by Chrome gives 11'644'473'601'000 -
    // 11'644'473'600'000 = 1000, one second into 1970.
    return firefox ? stored / 1000 : stored / 1000 - windows_epoch_offset_ms;
}

}  // namespace sorvane
