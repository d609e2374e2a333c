/*
 * Checks, repairs, lower-cases and splits UTF-8 text with the help of ICU. Pure ASCII is lowered
 * byte by byte; other text goes through a case map kept for each thread. A path that is not valid
 * UTF-8 is repaired before it is lowered. Splitting and trimming return views into the caller's
 * text, which must outlive them.
 */
#include "unicode.hpp"

#include "secure_zero.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace sorvane {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_case_map() {
    // One per thread: a UCaseMap is not safe to share between threads.
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        // If opening fails the pointer is null and stays so for this thread; lower_utf8_into then
        // returns false for non-ASCII text.
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

}  // namespace

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool is_valid_utf8(std::string_view text) {
    if (is_ascii(text)) return true;
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        // U8_NEXT has already moved past the sequence and gives a negative value when it is
        // ill-formed.
        if (c < 0) return false;
    }
    return true;
}

bool lower_path_into(std::string_view bytes, std::string& out) {
    if (is_valid_utf8(bytes)) return lower_utf8_into(bytes, out);
    return lower_utf8_into(to_valid_utf8(bytes), out);
}

bool lower_utf8_into(std::string_view text, std::string& out) {
    if (is_ascii(text)) {
        out.assign(text);
        for (char& c : out) c = ascii_lower(c);
        return true;
    }
    // ICU counts in int32_t, so the limit leaves headroom for the first buffer, about one and a
    // half times the text, and for a larger one on the retry.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 4)) return false;
    UCaseMap* map = root_case_map();
    if (map == nullptr) return false;
    // Lower-casing can grow a text (İ becomes two characters); one retry with the exact size.
    out.resize(text.size() + text.size() / 2 + 8);
    // Twenty İ take 40 bytes and lower to 60, which fits the first buffer of 40 + 20 + 8 = 68, so
    // the second attempt is not needed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t written =
            ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // Wiped before the resize, which may move to a new allocation and free this one with
            // partial text still in it. On overflow ICU returns the full length needed, which
            // becomes the new size.
            secure_zero(out.data(), out.capacity());
            out.resize(static_cast<std::size_t>(written));
            continue;
        }
        if (U_FAILURE(status)) return false;
        out.resize(static_cast<std::size_t>(written));
        return true;
    }
    return false;
}

// An empty result means either empty text or failure; lower_utf8_into tells the two apart.
std::string lower_utf8(std::string_view text) {
    std::string out;
    if (!lower_utf8_into(text, out)) out.clear();
    return out;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t word_start = 0;
    int32_t i = 0;
    // Skips empty words, so leading, trailing and repeated spaces add none.
    auto close_word = [&](int32_t end) {
        if (end > word_start)
            words.push_back(text.substr(static_cast<std::size_t>(word_start),
                                        static_cast<std::size_t>(end - word_start)));
    };
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // The word ends before the space and the next starts after it, however many bytes the
        // space takes. Ill-formed bytes give a negative c and stay inside the word.
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            close_word(start);
            word_start = i;
        }
    }
    // The last word has no space after it to close it.
    close_word(length);
    return words;
}

std::string_view trim_white_space(std::string_view text) {
    const auto words = split_white_space(text);
    if (words.empty()) return {};
    const char* first = words.front().data();
    const char* end = words.back().data() + words.back().size();
    // The words are views into text, so pointer differences are offsets: in "  a b " the first
    // word starts at 2 and the last ends at 5, giving three characters from offset 2.
    return text.substr(static_cast<std::size_t>(first - text.data()),
                       static_cast<std::size_t>(end - first));
}

std::string to_valid_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t run_start = 0;  // start of the well-formed bytes not yet copied
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        // Well-formed bytes wait in the run until an ill-formed sequence or the end of the text
        // causes them to be copied together.
        if (c >= 0) continue;
        out.append(bytes.substr(static_cast<std::size_t>(run_start),
                                static_cast<std::size_t>(start - run_start)));
        out.append("\xEF\xBF\xBD");
        run_start = i;
    }
    out.append(bytes.substr(static_cast<std::size_t>(run_start)));
    return out;
}

}  // namespace sorvane
