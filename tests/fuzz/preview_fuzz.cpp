// File contents through the preview reader: UTF-8 repair, the zero-byte probe, the hex dump and
// image data addresses. The first byte picks the file's extension, the rest is its content.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/unicode.hpp"
#include "lib/hex_dump.hpp"
#include "lib/preview.hpp"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/sorvane-fuzz-preview-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    // Gone when the run ends; a run that crashes leaves it to look at.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Repair gives valid text and leaves valid text alone.
    const std::string repaired = sorvane::to_valid_utf8(bytes);
    if (!sorvane::is_valid_utf8(repaired)) std::abort();
    if (sorvane::is_valid_utf8(bytes) && repaired != bytes) std::abort();

    const std::string dump = sorvane::hex_dump(std::span(data, size));
    // Per row: offset, two spaces, 48 columns of hex, two spaces, one column per byte, line feed.
    const std::size_t rows = (size + 15) / 16;
    if (dump.size() != rows * (6 + 2 + 48 + 2 + 1) + size) std::abort();

    if (size == 0) return 0;
    static const char* const extensions[] = {".txt", ".png", "", ".PDF", ".JPG", ".svg", ".gz"};
    const std::string path =
        folder + "/file" + extensions[data[0] % (sizeof extensions / sizeof *extensions)];
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    auto preview = sorvane::preview_file(path);
    if (!preview) std::abort();  // a plain file of ours always previews
    if (!sorvane::is_valid_utf8(preview->body)) std::abort();
    if (preview->size != size - 1 || preview->read > preview->size) std::abort();
    unlink(path.c_str());
    return 0;
}
