#include "base/path_bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

struct EscapeCase {
    std::string bytes;
    std::string escaped;
};

TEST(PathBytes, EscapesExactlyTheBytesThatTextCannotCarry) {
    const std::vector<EscapeCase> cases = {
        {"/home/a/notes.txt", "/home/a/notes.txt"},
        {"/home/a/caf\xC3\xA9.txt", "/home/a/caf\xC3\xA9.txt"},  // valid UTF-8 stays as it is
        {"/home/a/caf\xE9.txt", "/home/a/caf%E9.txt"},           // Latin-1
        {"/a/100%.txt", "/a/100%25.txt"},                        // the escape character itself
        {"/a/big\xEF\xBF\xBD.bin", "/a/big\xEF\xBF\xBD.bin"},    // a real U+FFFD
        {"/a/one\xFE\xFF", "/a/one%FE%FF"},
        {"/a/\xC3", "/a/%C3"},                // a sequence cut short
        {"/a/\xED\xA0\x80", "/a/%ED%A0%80"},  // a surrogate's encoding
        {"/a/\xC0\xAF", "/a/%C0%AF"},         // an overlong "/"
        {"/a/line\nfeed", "/a/line\nfeed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_path_bytes(c.bytes), c.escaped) << c.escaped;
        EXPECT_EQ(unescape_path_bytes(c.escaped), c.bytes) << c.escaped;
    }
}

TEST(PathBytes, RefusesDamagedForms) {
    for (const char* damaged : {"/a/%", "/a/%F", "/a/%G0", "/a/%00", "/a/%zz.txt"})
        EXPECT_EQ(unescape_path_bytes(damaged), std::nullopt) << damaged;
}

TEST(PathBytes, NamesOnlyWhatTheTextShows) {
    std::string refusal;
    EXPECT_EQ(resolve_path_bytes("/a/caf\xC3\xA9", std::nullopt, refusal), "/a/caf\xC3\xA9");
    EXPECT_EQ(resolve_path_bytes("/a/caf\xEF\xBF\xBD", std::string("/a/caf%E9"), refusal),
              "/a/caf\xE9");
    // The escaped form of another file than the text shows is refused, not followed.
    EXPECT_EQ(resolve_path_bytes("/a/other", std::string("/a/caf%E9"), refusal), std::nullopt);
    EXPECT_EQ(refusal, MISMATCHED_EXACT_FORM);
    EXPECT_EQ(resolve_path_bytes("/a/caf\xEF\xBF\xBD", std::string("/a/caf%E"), refusal),
              std::nullopt);
    EXPECT_EQ(refusal, DAMAGED_EXACT_FORM);
}

TEST(PathBytes, IdsDifferWhenPathsDifferInAnyByte) {
    EXPECT_EQ(path_id("/t/files/report.txt"), "/t/files/report.txt");
    EXPECT_EQ(path_id("/t/files/dup\xFF"), "bytes:/t/files/dup%FF");
    EXPECT_NE(path_id("/t/files/dup\xFF"), path_id("/t/files/dup\xFE"));
    // A valid name that looks like an escaped one keeps its own, different id.
    EXPECT_NE(path_id("/t/files/dup%FF"), path_id("/t/files/dup\xFF"));
}

}  // namespace
}  // namespace sorvane
