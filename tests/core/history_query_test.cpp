/*
 * Checks the text that goes into a browser history lookup, namely the SQL statement, the LIKE
 * patterns and the database address, and the host and time worked out from a page's row.
 */
#include <gtest/gtest.h>

#include <string>

#include "sources/history/history_query.hpp"

namespace sorvane {
namespace {

TEST(HistoryQuery, StatementNamesTokensOnlyAsParameters) {
    // Each token has one numbered parameter used for both title and address, so it is bound once
    // and its text does not enter the SQL.
    EXPECT_EQ(history_statement(false, 2, 200),
              "SELECT url, coalesce(title,''), last_visit_time FROM urls WHERE last_visit_time IS "
              "NOT NULL AND (lower(coalesce(title,'')) LIKE ?1 ESCAPE '\\' OR lower(url) LIKE ?1 "
              "ESCAPE '\\') AND (lower(coalesce(title,'')) LIKE ?2 ESCAPE '\\' OR lower(url) LIKE "
              "?2 ESCAPE '\\') ORDER BY last_visit_time DESC LIMIT 200");
    EXPECT_EQ(history_statement(true, 1, 5),
              "SELECT url, coalesce(title,''), last_visit_date FROM moz_places WHERE "
              "last_visit_date IS NOT NULL AND (lower(coalesce(title,'')) LIKE ?1 ESCAPE '\\' OR "
              "lower(url) LIKE ?1 ESCAPE '\\') ORDER BY last_visit_date DESC LIMIT 5");
}

TEST(HistoryQuery, LikePatternsMatchWildcardsLiterally) {
    // The escape character itself is doubled, so `a\b` becomes `a\\b`; `*`, `?`, `[` and quotes
    // mean nothing special to LIKE in a bound value and stay.
    const std::pair<const char*, const char*> cases[] = {
        {"news", "%news%"},     {"100%_sure", "%100\\%\\_sure%"},
        {"a\\b", "%a\\\\b%"},   {"'); drop table urls; --", "%'); drop table urls; --%"},
        {"ü*?[x]", "%ü*?[x]%"},
    };
    for (const auto& [token, pattern] : cases) EXPECT_EQ(history_like_pattern(token), pattern);
}

TEST(HistoryQuery, DatabaseAddressEscapesUriSyntaxOnly) {
    // `%` must become `%25`, or a folder named `%41` would be read as `A`; a bare `?` would start
    // the parameters.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/.config/google-chrome/Default/History",
         "file:///home/me/.config/google-chrome/Default/History?mode=ro&immutable=1"},
        {"/home/me/User Data/#1 %41 ?x&y=z/History",
         "file:///home/me/User%20Data/%231%20%2541%20%3Fx&y=z/History?mode=ro&immutable=1"},
        {"/tmp/back\\slash/h", "file:///tmp/back\\slash/h?mode=ro&immutable=1"},
        {"relative/History", "file:///relative/History?mode=ro&immutable=1"},
        {"/t/caf\xC3\xA9", "file:///t/caf\xC3\xA9?mode=ro&immutable=1"},
    };
    for (const auto& [path, uri] : cases) EXPECT_EQ(database_uri(path), uri);
}

TEST(HistoryQuery, HostIsBetweenSchemeAndPathQueryOrFragment) {
    // The first of `/`, `?` or `#` ends the host, so the slash in `?x=/y` plays no part.
    const std::pair<const char*, const char*> cases[] = {
        {"https://news.example.com/a/b", "news.example.com"},
        {"http://user:pw@host.example:8080/x", "user:pw@host.example:8080"},
        {"https://q.example?x=/y", "q.example"},
        {"https://f.example#top/z", "f.example"},
        {"https://bare.example", "bare.example"},
        {"http://[::1]:9/", "[::1]:9"},
        {"https://", ""},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(url_host(url), host) << url;
}

TEST(HistoryQuery, VisitTimesInUnixMilliseconds) {
    // Chrome counts microseconds from 1601: 13'380'000'000'000 ms - 11'644'473'600'000 =
    // 1'735'526'400'000. Firefox counts from 1970. Leftover microseconds are dropped.
    EXPECT_EQ(visit_time_ms(13'380'000'000'000'000, false), 1'735'526'400'000);  // 2024-12-30
    EXPECT_EQ(visit_time_ms(11'644'473'600'000'999, false), 0);
    EXPECT_EQ(visit_time_ms(0, false), -11'644'473'600'000);
    EXPECT_EQ(visit_time_ms(1'735'526'400'123'999, true), 1'735'526'400'123);
}

}  // namespace
}  // namespace sorvane
