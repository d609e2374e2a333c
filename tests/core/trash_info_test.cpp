/*
 * Tests the text side of the Trash format: percent escapes in paths, deletion dates, whole info
 * files and the step that turns a recorded path into the place an item came from. Malformed input
 * yields no value instead of a partial one. The exception is the deletion date in an info file:
 * without a readable one the item is still accepted, with time 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/trash_info.hpp"
#include "support/environment.hpp"

namespace sorvane {
namespace {

using namespace platform;

TEST(TrashInfo, PathEscapesRoundTrip) {
    // Escapes work on bytes and not on characters: ü is two bytes and gives %C3%BC, and the lone
    // \xff survives the round trip although it is not valid UTF-8.
    const std::string raw = "/home/ü s/a%b#c?d&e+f\x01\xff/.x~_-";
    const std::string encoded = percent_encode_path(raw);
    EXPECT_EQ(encoded, "/home/%C3%BC%20s/a%25b%23c%3Fd%26e%2Bf%01%FF/.x~_-");
    EXPECT_EQ(percent_decode_path(encoded), raw);
    // Lower-case hex digits are accepted, and a plus stays a plus instead of becoming a space.
    EXPECT_EQ(percent_decode_path("a%2fb%2Fc+d"), "a/b/c+d");
}

TEST(TrashInfo, MalformedEscapesAreRefused) {
    // %00 is well formed but still refused, because a zero byte would end the path early in a
    // system call. In %%41 the first percent sign is followed by %4, which is not a hex pair.
    for (const char* bad : {"a%", "a%4", "a%G1", "%zz", "a%00b", "%%41"})
        EXPECT_EQ(percent_decode_path(bad), std::nullopt) << bad;
}

TEST(TrashInfo, DeletionDatesInBothFormsAndLocalTime) {
    {
        // The inner block ends this object's life before the last tzset, so that call reads the
        // restored TZ.
        testing::ScopedEnvironment environment("TZ", "Europe/Berlin");
        // The C library may go on using the zone it read earlier until tzset is called.
        tzset();
        // Both times are noon UTC, 13:00 minus one hour and 14:00 minus two, so a fixed offset
        // would get one of them wrong.
        EXPECT_EQ(parse_deletion_date("2024-01-15T13:00:00"), 1705320000);  // winter, UTC+1
        EXPECT_EQ(parse_deletion_date("20240715T14:00:00"), 1721044800);    // summer, UTC+2
        EXPECT_EQ(format_deletion_date(1721044800), "2024-07-15T14:00:00");
        for (const char* bad : {"", "2024-01-15", "2024-13-01T00:00:00", "2024-01-15 13:00:00",
                                "2024-01-15T13:00:00Z", "20240115T1300:00", "abcd-01-15T13:00:00"})
            EXPECT_EQ(parse_deletion_date(bad), std::nullopt) << bad;
    }
    tzset();  // back to the zone the environment had
}

struct ParseCase {
    const char* text;
    std::optional<std::string> path;  // nothing when the file must be left out
};

TEST(TrashInfo, ParsesWhatPeersWriteAndRefusesTheRest) {
    // Key order does not matter and CR LF line ends are accepted. A second Path line refuses the
    // whole file, so neither of the two is picked.
    const ParseCase cases[] = {
        {"[Trash Info]\nPath=/a/b%20c\nDeletionDate=2024-01-15T13:00:00\n", "/a/b c"},
        {"[Trash Info]\r\nPath=rel/x\r\nDeletionDate=20240115T13:00:00\r\n", "rel/x"},
        {"# comment\n[Trash Info]\nDeletionDate=2024-01-15T13:00:00\nPath=/z\n", "/z"},
        {"[Trash Info]\nPath=/z\n", "/z"},  // no date: kept, time unknown
        {"[Trash Info]\nDeletionDate=2024-01-15T13:00:00\n", std::nullopt},
        {"Path=/z\n", std::nullopt},
        {"[Other]\nPath=/z\n", std::nullopt},
        {"[Trash Info]\nPath=\n", std::nullopt},
        {"[Trash Info]\nPath=/a%zz\n", std::nullopt},
        {"[Trash Info]\nPath=/a\nPath=/b\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto info = parse_trash_info(c.text);
        EXPECT_EQ(info ? std::optional<std::string>(info->path) : std::nullopt, c.path) << c.text;
    }
    // Time 0 stands for an unknown date, whether the line is absent or unreadable.
    EXPECT_EQ(parse_trash_info("[Trash Info]\nPath=/z\n")->deletion_time, 0);
    EXPECT_EQ(parse_trash_info("[Trash Info]\nPath=/z\nDeletionDate=junk\n")->deletion_time, 0);
}

struct OriginCase {
    const char* path;
    const char* top;
    bool stay_inside;
    std::optional<std::string> origin;
};

TEST(TrashInfo, OriginsStayOnTheirVolume) {
    // With stay_inside set, a relative path is joined to top and an absolute one must lie below
    // it. The comparison goes by whole path components: /media/usbother/x begins with the letters
    // of /media/usb but is outside it. The top folder itself is refused as well.
    const OriginCase cases[] = {
        {"docs/a.txt", "/media/usb", true, "/media/usb/docs/a.txt"},
        {"./docs//a.txt", "/media/usb", true, "/media/usb/docs/a.txt"},
        {"/media/usb/docs/a.txt", "/media/usb", true, "/media/usb/docs/a.txt"},
        {"a.txt", "/", true, "/a.txt"},
        {"../../etc/passwd", "/media/usb", true, std::nullopt},
        {"docs/../../x", "/media/usb", true, std::nullopt},
        {"/media/usb/../../etc/x", "/media/usb", true, std::nullopt},
        {"/etc/passwd", "/media/usb", true, std::nullopt},
        {"/media/usbother/x", "/media/usb", true, std::nullopt},
        {"/media/usb", "/media/usb", true, std::nullopt},
        // The home trash keeps absolute paths as they are.
        {"/etc/x", "/media/usb", false, "/etc/x"},
        {"/", "/", false, std::nullopt},
        {".", "/media/usb", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_origin(c.path, c.top, c.stay_inside), c.origin) << c.path;
}

}  // namespace
}  // namespace sorvane
