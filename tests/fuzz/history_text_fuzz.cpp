// The texts a history database hands back: addresses, hosts, titles, visit times.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/unicode.hpp"
#include "sources/history/history_query.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The host is a piece of the address after "://", without a path, query or fragment.
    const std::string_view host = sorvane::url_host(text);
    if (!host.empty()) {
        if (host.data() < text.data() || host.data() + host.size() > text.data() + text.size())
            std::abort();
        if (host.find_first_of("/?#") != std::string_view::npos) std::abort();
    }

    // A LIKE pattern matches the token literally: every %, _ and \ of it is escaped.
    const std::string pattern = sorvane::history_like_pattern(text);
    if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != '%') std::abort();
    for (std::size_t i = 1; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
            continue;
        }
        if (pattern[i] == '%' || pattern[i] == '_') std::abort();
    }

    // A database path stays one file name: nothing SQLite reads as URI syntax is left bare.
    const std::string uri = sorvane::database_uri(text);
    const std::string_view file_part(uri.data(), uri.rfind("?mode=ro&immutable=1"));
    if (file_part.find_first_of("?# ") != std::string_view::npos) std::abort();

    // Titles are shown unless they are only white space; both tests must agree.
    if (sorvane::is_valid_utf8(text)) {
        const bool blank = sorvane::split_white_space(text).empty();
        if (blank != sorvane::trim_white_space(text).empty()) std::abort();
    }

    if (size >= 8) {
        std::int64_t stored;
        std::memcpy(&stored, data, sizeof stored);
        (void)sorvane::visit_time_ms(stored, data[0] & 1);
    }
    return 0;
}
