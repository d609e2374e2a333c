/*
 * Checks base64 encoding, hex dumps and the choice of a preview kind from a path's extension. The
 * tests compare literal inputs with exact expected results and share no state, so each can be read
 * and changed alone. Paths appear only as text to be taken apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "lib/hex_dump.hpp"
#include "lib/preview_kinds.hpp"

namespace sorvane {
namespace {

// A view into the caller's text, not a copy: the string must stay alive for as long as the span is
// used.
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Base64, EncodesTheRfc4648TestVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, encoded] : vectors) {
        // Starting from text already in the string shows that the encoding is appended: for "f"
        // the result must be "data,Zg==".
        std::string out = "data,";
        append_base64(out, bytes_of(plain));
        EXPECT_EQ(out, "data," + encoded);
        // The length counts padding: 1 byte gives 4 characters, 6 bytes give 8, and 0 give 0.
        EXPECT_EQ(base64_length(plain.size()), encoded.size());
    }
}

TEST(HexDump, WritesFullRowsWithOffsetsAndPrintableCharacters) {
    std::string bytes;
    // 33 bytes from 0x70 to 0x90 make two full rows of 16 and a row of one, which must still be
    // padded to the text column. The last printable one is 0x7e; 0x7f and above show as dots.
    for (int i = 0; i < 33; ++i) bytes += static_cast<char>(0x70 + i);
    EXPECT_EQ(hex_dump(bytes_of(bytes)),
              "000000  70 71 72 73 74 75 76 77 78 79 7a 7b 7c 7d 7e 7f   pqrstuvwxyz{|}~.\n"
              "000010  80 81 82 83 84 85 86 87 88 89 8a 8b 8c 8d 8e 8f   ................\n"
              "000020  90                                                .\n");
    EXPECT_EQ(hex_dump({}), "");
}

TEST(PreviewExtension, TakesTheLastDotOfTheLastElementLowerCased) {
    // No extension and an empty one differ: a name without a dot, or with only a leading one,
    // gives nullopt, while a trailing dot gives "".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/home/u/PHOTO.JPG", "jpg"},
        {"/home/u/backup.tar.GZ", "gz"},
        {"/home/u/.bashrc", std::nullopt},
        {"/home/u/.config.bak", "bak"},
        {"/home/u/notes", std::nullopt},
        {"/home/u/dir.d/notes", std::nullopt},
        {"/home/u/odd.", ""},
        {"relative.Png", "png"},
        {"/home/u/keys.\xE2\x84\xAA"
         "EY",
         "key"},  // KELVIN SIGN lowers to "k"
        {"/home/u/\xC3\x89T\xC3\x89.\xC3\x89", "\xC3\xA9"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(preview_extension(path), extension) << path;
}

TEST(PreviewExtension, KnowsImagesAndNeverPreviewedKinds) {
    EXPECT_STREQ(image_media_type("jpeg"), "image/jpeg");
    EXPECT_STREQ(image_media_type("ico"), "image/x-icon");
    // "svg" has no image type here and is not a never-previewed kind below either, so a caller
    // must handle extensions that neither function claims.
    EXPECT_EQ(image_media_type("svg"), nullptr);
    EXPECT_EQ(image_media_type("heic"), nullptr);
    for (const char* kind : {"pdf", "numbers", "tgz", "heic", "flac", "iso"})
        EXPECT_TRUE(is_no_preview_extension(kind)) << kind;
    for (const char* kind : {"txt", "svg", "tar", "png", ""})
        EXPECT_FALSE(is_no_preview_extension(kind)) << kind;
}

}  // namespace
}  // namespace sorvane
