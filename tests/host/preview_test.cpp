/*
 * Sends files of many kinds to the host's preview call and compares each answer with an exact
 * expected record. Together the cases fix the rules: an image goes out whole as a base64 data URL
 * up to 10 MiB, text is cut after 65536 bytes, and a zero byte among the first 4096 turns a text
 * file into a hex dump of its first 512 bytes. Documents and archives are answered without being
 * read. A second test covers paths that are refused with an error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

constexpr const char* SIZE_MESSAGE = "Image is larger than 10 MB, so nothing was read.";
// 10 * 1024 * 1024 bytes, the largest image still shown; one byte more gets SIZE_MESSAGE.
constexpr std::size_t TEN_MIB = 10485760;

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// A file of `size` bytes that reads as zeros without taking the disk space.
std::string sparse_file(const TempDir& dir, const std::string& name, off_t size) {
    std::string path = dir.file(name, "");
    if (truncate(path.c_str(), size) != 0) throw std::runtime_error("truncate failed");
    return path;
}

// The read count is what the host took from the file and size is its full length, so they part for
// long text (65536 of 102400) and for kinds that are not read (0 of 8 for the PDF).
struct Expected {
    std::string kind;
    std::string body;
    std::uint64_t read;
    std::uint64_t size;
};

struct PreviewCase {
    std::string name;
    std::string path;
    Expected expected;
};

void expect_answer(const Json& answer, const PreviewCase& c) {
    // A failed ASSERT leaves only this function, so the remaining cases still run.
    ASSERT_TRUE(answer.contains("ok")) << c.name << ": " << answer.dump();
    const Json& ok = answer["ok"];
    std::vector<std::string> keys;
    for (auto it = ok.begin(); it != ok.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "body", "read", "size", "ms"})) << c.name;
    EXPECT_EQ(ok["kind"], c.expected.kind) << c.name;
    // Compared as a bool so that a mismatch does not print both bodies; the 10 MiB image alone
    // gives nearly 14 million characters.
    EXPECT_TRUE(ok["body"] == c.expected.body) << c.name << ": body differs";
    EXPECT_EQ(ok["read"], c.expected.read) << c.name;
    EXPECT_EQ(ok["size"], c.expected.size) << c.name;
    EXPECT_TRUE(ok["ms"].is_number_float()) << c.name;
    EXPECT_GE(ok["ms"].get<double>(), 0.0) << c.name;
}

std::string text_with_nul_at(std::size_t offset, std::size_t size) {
    std::string text(size, 'a');
    text[offset] = '\0';
    return text;
}

TEST(Preview, AnswersEachKindOfFileAsItsContentAndNameSay) {
    TempDir dir;
    // "abc" encodes as "YWJj"; the one byte left over as "YQ==".
    std::string exact_image = repeated("abc", TEN_MIB / 3) + "a";
    std::string hundred_kib = repeated("0123456789abcdef", 102400 / 16);
    std::string nul_at_4095 = text_with_nul_at(4095, 5000);
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // it at once.
    std::string twenty_bytes = std::string("\0ABCDEFGHIJKLMNO\x7f ~\xff", 20);
    // The euro sign's three bytes start at 65534, so the cut at 65536 keeps two of them; the
    // answer shows one U+FFFD in their place.
    std::string cut_at_edge = std::string(65534, 'a') + "\xE2\x82\xAC" + "tail";
    std::string dump_of_nul_file;
    {
        // 32 rows of 16 bytes: 512 bytes of a file whose zero byte sits at 4095.
        for (std::size_t row = 0; row < 32; ++row) {
            // Six hex digits and the ending zero need 7 of the 8 bytes; the last row, 31, gives
            // 0001f0.
            char offset[8];
            std::snprintf(offset, sizeof offset, "%06zx", row * 16);
            dump_of_nul_file += std::string(offset) + "  " + repeated("61 ", 15) + "61   " +
                                std::string(16, 'a') + "\n";
        }
    }

    // The extension picks the image type: the JPG case holds just the text foobar. In the short
    // last row of the 20-byte dump, 39 spaces stand before the text column: three for each of the
    // 12 absent bytes and the usual three. Bytes outside 0x20 to 0x7e show as dots.
    std::vector<PreviewCase> cases = {
        {"empty image", dir.file("a.png", ""), {"empty", "", 0, 0}},
        {"image of exactly 10 MiB",
         dir.file("exact.png", exact_image),
         {"image", "data:image/png;base64," + repeated("YWJj", TEN_MIB / 3) + "YQ==", TEN_MIB,
          TEN_MIB}},
        {"image one byte over",
         sparse_file(dir, "over.gif", TEN_MIB + 1),
         {"none", SIZE_MESSAGE, 0, TEN_MIB + 1}},
        {"upper-case image extension",
         dir.file("PHOTO.JPG", "foobar"),
         {"image", "data:image/jpeg;base64,Zm9vYmFy", 6, 6}},
        {"icon with padding",
         dir.file("i.ico", "foob"),
         {"image", "data:image/x-icon;base64,Zm9vYg==", 4, 4}},
        {"document", dir.file("report.PDF", "%PDF-1.7"), {"none", "", 0, 8}},
        {"archive", dir.file("backup.tar.gz", "\x1f\x8b"), {"none", "", 0, 2}},
        {"zero byte at 4095",
         dir.file("nul4095.txt", nul_at_4095),
         {"binary", dump_of_nul_file, 5000, 5000}},
        {"zero byte at 4096",
         dir.file("nul4096.txt", text_with_nul_at(4096, 5000)),
         {"text", text_with_nul_at(4096, 5000), 5000, 5000}},
        {"100 KiB text",
         dir.file("big.log", hundred_kib),
         {"text", hundred_kib.substr(0, 65536), 65536, 102400}},
        {"20-byte binary",
         dir.file("blob", twenty_bytes),
         {"binary",
          "000000  00 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f   .ABCDEFGHIJKLMNO\n"
          "000010  7f 20 7e ff" +
              std::string(37, ' ') + "  . ~.\n",
          20, 20}},
        {"dot file without extension",
         dir.file(".bashrc", "export A=1\n"),
         {"text", "export A=1\n", 11, 11}},
        {"name ending in a dot", dir.file("odd.", "plain"), {"text", "plain", 5, 5}},
        {"character cut at the 64 KiB edge",
         dir.file("cut.md", cut_at_edge),
         {"text", std::string(65534, 'a') + "\xEF\xBF\xBD", 65536, cut_at_edge.size()}},
        {"ill-formed byte inside",
         dir.file("latin1.txt", "caf\xE9!"),
         {"text", "caf\xEF\xBF\xBD!", 5, 5}},
        {"link to a file",
         dir.link("link.txt", dir.file("target.txt", "through the link")),
         {"text", "through the link", 16, 16}},
    };

    HostProcess host;
    for (const auto& c : cases) expect_answer(host.call("preview", {{"path", c.path}}), c);
}

TEST(Preview, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
    TempDir dir;
    std::string fifo = dir / "pipe.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer would block an open for reading forever; the answer proves it was
    // not opened.
    struct Case {
        std::string path;
        std::string error;
    };
    // An image extension does not help a folder called folder.png past the file type check. Links
    // are followed, which is why a dangling one gives the error for a missing file.
    std::vector<Case> cases = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.folder("folder.png"), "not a regular file"},
        {dir.link("dangling.txt", dir / "gone.txt"), "cannot open: No such file or directory"},
        {dir / "missing.txt", "cannot open: No such file or directory"},
        {dir.file("plain", "x") + "/below", "cannot open: Not a directory"},
    };
    HostProcess host;
    for (const auto& c : cases) {
        Json answer = host.call("preview", {{"path", c.path}});
        EXPECT_EQ(answer["err"], c.error) << c.path << ": " << answer.dump();
    }
    EXPECT_EQ(host.call("preview", Json::object())["err"],
              "command preview missing required key path");
}

}  // namespace
}  // namespace sorvane
