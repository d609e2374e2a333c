/*
 * Inverts full lower-casing, to tell which characters can put a given character into lower-cased
 * text. The first call builds a map from each produced character to its sources by running the
 * changing characters through lower_utf8; later calls only look it up. A character that is its own
 * lower case is not recorded in the map as its own source, so the lookup adds it on the way out.
 */
#include "case_sources.hpp"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>

#include "unicode.hpp"

namespace sorvane {
namespace {

std::string utf8_of(UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    return {bytes, static_cast<std::size_t>(length)};
}

// Files the source under each code point of its lower-cased text, so a character with a longer
// form lands in several lists: U+0130 lowers to U+0069 U+0307 and is recorded under both.
void add_code_points(std::string_view lowered, UChar32 source,
                     std::map<UChar32, std::vector<UChar32>>& into) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(lowered.data());
    const auto length = static_cast<int32_t>(lowered.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) continue;
        auto& sources = into[c];
        // The two contexts usually give the same result, so the second pass would otherwise list
        // the source again.
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
}

// For each character that some other character lower-cases into, those others. Only characters
// with the Changes_When_Lowercased property map anywhere but to themselves; each is lower-cased
// alone and after a cased letter, the two contexts that full lower-casing tells apart (final
// sigma).
std::map<UChar32, std::vector<UChar32>> build_sources() {
    std::map<UChar32, std::vector<UChar32>> sources;
    UErrorCode status = U_ZERO_ERROR;
    USet* changing = uset_openEmpty();
    uset_applyIntPropertyValue(changing, UCHAR_CHANGES_WHEN_LOWERCASED, 1, &status);
    const int32_t ranges = U_SUCCESS(status) ? uset_getItemCount(changing) : 0;
    for (int32_t r = 0; r < ranges; ++r) {
        UChar32 first = 0, last = 0;
        status = U_ZERO_ERROR;
        // Zero means a range of code points; another result is a string item or an error, with no
        // range to walk.
        if (uset_getItem(changing, r, &first, &last, nullptr, 0, &status) != 0) continue;
        for (UChar32 c = first; c <= last; ++c) {
            const std::string alone = utf8_of(c);
            add_code_points(lower_utf8(alone), c, sources);
            const std::string after_letter = lower_utf8("A" + alone);
            // Drops the one byte of the leading letter. Capital sigma gives σ alone and ς after a
            // letter, so it is filed under both.
            add_code_points(std::string_view(after_letter).substr(1), c, sources);
        }
    }
    uset_close(changing);
    for (auto& [target, from] : sources) std::sort(from.begin(), from.end());
    return sources;
}

const std::map<UChar32, std::vector<UChar32>>& other_sources() {
    static const auto table = build_sources();
    return table;
}

}  // namespace

std::vector<std::string> lower_case_sources(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    std::vector<UChar32> from;
    if (auto found = other_sources().find(code); found != other_sources().end())
        from = found->second;
    // For "k" the map holds U+004B and U+212A; "k" itself is added here and the sort puts it
    // between them. For "K" nothing is added and the list stays empty.
    if (!u_hasBinaryProperty(code, UCHAR_CHANGES_WHEN_LOWERCASED)) from.push_back(code);
    std::sort(from.begin(), from.end());
    std::vector<std::string> out;
    out.reserve(from.size());
    for (UChar32 source : from) out.push_back(utf8_of(source));
    return out;
}

}  // namespace sorvane
