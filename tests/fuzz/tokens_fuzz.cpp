// Query text to tokens, and tokens matched against paths the way walks and ranking match them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/tokens.hpp"
#include "base/unicode.hpp"
#include "sources/files/ascii_finder.hpp"
#include "sources/files/rank.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first line is the query, the rest a path.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto feed = input.find('\n');
    const std::string_view query = input.substr(0, feed);
    const std::string path =
        sorvane::to_valid_utf8(feed == std::string_view::npos ? "" : input.substr(feed + 1));
    if (!sorvane::is_valid_utf8(query)) return 0;

    const sorvane::Tokens tokens = sorvane::make_tokens(query);
    if (tokens.size() > sorvane::MAX_TOKENS) std::abort();
    for (const auto& token : tokens)
        if (token.empty()) std::abort();

    std::string lowered;
    if (!sorvane::lower_utf8_into(path, lowered)) return 0;
    (void)tokens.all_in(lowered);

    // The ASCII finder agrees with a plain search of the lower-cased text.
    for (const auto& token : tokens) {
        if (!sorvane::is_ascii(token)) continue;
        const sorvane::AsciiFinder finder(token);
        if (sorvane::is_ascii(path) &&
            (finder.find(path.data(), path.size(), 0) != sorvane::AsciiFinder::npos) !=
                (lowered.find(token) != std::string::npos))
            std::abort();
    }

    const auto slash = path.rfind('/');
    const std::string name_lowered = sorvane::lower_utf8(
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
    const auto key = sorvane::rank_key(path, name_lowered, tokens);
    if (key.length != path.size() || key.bytes != path) std::abort();
    return 0;
}
