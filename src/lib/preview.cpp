#include "preview.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/args.hpp"
#include "base/base64.hpp"
#include "base/wiped_buffer.hpp"
#include "hex_dump.hpp"
#include "platform/file_info.hpp"
#include "platform/read_only_file.hpp"
#include "preview_kinds.hpp"

namespace sorvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* NOT_REGULAR = "not a regular file";
// Images pass through a buffer this size: 21,846 groups of 3 bytes, about 64 KiB.
constexpr std::size_t IMAGE_CHUNK = std::size_t{3} * 21846;

using platform::FileState;
using platform::ReadOnlyFile;

// Opens the file the metadata described; it must still be that same regular file, should the path
// have been swapped for another (a FIFO, say) since.
Result<std::unique_ptr<ReadOnlyFile>> open_same_regular_file(const std::string& path,
                                                             const FileState& described) {
    auto file = std::make_unique<ReadOnlyFile>(path, ReadOnlyFile::Follow::Link);
    if (!file->is_open()) return fail(file->open_failure());
    if (!file->is_regular() || !file->state()->same_file(described)) return fail(NOT_REGULAR);
    return file;
}

// Fills `buffer` from the start of the file, stopping early at its end. Returns the count read.
Result<std::size_t> read_into(const std::string& path, const FileState& described,
                              WipedBuffer& buffer) {
    auto file = open_same_regular_file(path, described);
    if (!file) return Failure{file.error()};
    return (*file)->read_up_to(std::span(buffer.data(), buffer.size()));
}

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD. The room for the worst
// case is taken up front, so the text is never copied into memory that is freed unwiped.
std::string decode_lossy_utf8(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data()) + start,
                       static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

// Appends the Base64 of the file's first `limit` bytes to `out`. The file goes through one small
// buffer a chunk at a time; each chunk but the last is a whole number of 3-byte groups, so the
// pieces join into one encoding. Returns the count read.
Result<std::size_t> append_file_base64(const std::string& path, const FileState& described,
                                       std::uint64_t limit, std::string& out) {
    auto file = open_same_regular_file(path, described);
    if (!file) return Failure{file.error()};
    WipedBuffer chunk(static_cast<std::size_t>(std::min<std::uint64_t>(limit, IMAGE_CHUNK)));
    std::uint64_t total = 0;
    while (total < limit) {
        auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - total));
        auto got = (*file)->read_up_to(std::span(chunk.data(), wanted));
        if (!got) return Failure{got.error()};
        append_base64(out, chunk.first(*got));
        total += *got;
        if (*got < wanted) break;
    }
    return static_cast<std::size_t>(total);
}

Result<PreviewResult> preview_image(const std::string& path, const FileState& described,
                                    const char* media_type) {
    const std::uint64_t size = described.size;
    if (size > IMAGE_READ_MAX)
        return PreviewResult{"none", "Image is larger than 10 MB, so nothing was read.", 0, size};
    std::string prefix = std::string("data:") + media_type + ";base64,";
    std::string body;
    body.reserve(prefix.size() + base64_length(static_cast<std::size_t>(size)));
    body += prefix;
    auto read = append_file_base64(path, described, size, body);
    if (!read) return Failure{read.error()};
    return PreviewResult{"image", std::move(body), *read, size};
}

Result<PreviewResult> preview_text_or_binary(const std::string& path, const FileState& described) {
    const std::uint64_t size = described.size;
    WipedBuffer buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, TEXT_READ_MAX)));
    auto read = read_into(path, described, buffer);
    if (!read) return Failure{read.error()};
    auto probe = buffer.first(std::min(*read, NUL_PROBE_LEN));
    if (std::find(probe.begin(), probe.end(), 0) != probe.end())
        return PreviewResult{"binary", hex_dump(buffer.first(std::min(*read, HEX_DUMP_LEN))), *read,
                             size};
    return PreviewResult{"text", decode_lossy_utf8(buffer.first(*read)), *read, size};
}

Result<PreviewResult> preview_by_metadata(const std::string& path) {
    const auto looked = platform::look_at(path);
    if (!looked) return fail("cannot open: " + looked.error());
    const FileState& described = *looked;
    // FIFOs, sockets and devices are never opened: a read could block or never end.
    if (described.kind != FileState::Kind::Regular) return fail(NOT_REGULAR);
    if (described.size == 0) return PreviewResult{"empty", "", 0, 0};
    auto extension = preview_extension(path);
    if (extension) {
        if (const char* media_type = image_media_type(*extension))
            return preview_image(path, described, media_type);
        if (is_no_preview_extension(*extension))
            return PreviewResult{"none", "", 0, described.size};
    }
    return preview_text_or_binary(path, described);
}

}  // namespace

Result<PreviewResult> preview_file(const std::string& path) {
    auto started = Clock::now();
    auto result = preview_by_metadata(path);
    if (result)
        result->ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    return result;
}

Json preview_json(PreviewResult result) {
    Json answer = Json::object();
    // Room for all five keys up front: growing the key list would copy the body, not move it.
    answer.get_ref<Json::object_t&>().reserve(5);
    answer["kind"] = std::move(result.kind);
    answer["body"] = std::move(result.body);
    answer["read"] = result.read;
    answer["size"] = result.size;
    answer["ms"] = result.ms;
    return answer;
}

Result<Job> prepare_preview(Json& args) {
    auto path = ArgReader("preview", args).path("path", "path_bytes");
    if (!path) return Failure{path.error()};
    return Job([path = std::move(*path)]() -> Result<Json> {
        auto result = preview_file(path);
        if (!result) return Failure{result.error()};
        return preview_json(std::move(*result));
    });
}

}  // namespace sorvane
