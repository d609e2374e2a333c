#include "process_list.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "base/unicode.hpp"
#include "folder_listing.hpp"

namespace sorvane::platform {
namespace {

// The kernel keeps at most this many bytes of a program's name (TASK_COMM_LEN less its NUL).
constexpr std::size_t kernel_name_bytes = 15;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Reads one small /proc file below `folder`; none when the process has gone or hides it.
std::optional<std::string> read_proc_file(int folder, const char* name) {
    FileDescriptor fd(openat(folder, name, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return text;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The text after "key" on the line that starts with it, up to the line's end.
std::optional<std::string_view> line_value(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.starts_with(key)) return line.substr(key.size());
        at = end + 1;
    }
    return std::nullopt;
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::optional<std::int64_t> boot_time_seconds() {
    auto stat = read_proc_file(AT_FDCWD, "/proc/stat");
    if (!stat) return std::nullopt;
    auto value = line_value(*stat, "btime ");
    if (!value) return std::nullopt;
    return parse_number<std::int64_t>(skip_blanks(*value));
}

// What turns a start time in clock ticks after boot into seconds since 1970.
struct StartClock {
    std::int64_t boot_seconds = 0;
    long ticks_per_second = 0;

    std::int64_t seconds_at(std::uint64_t ticks) const {
        return boot_seconds +
               static_cast<std::int64_t>(ticks / static_cast<std::uint64_t>(ticks_per_second));
    }
};

std::optional<StartClock> start_clock() {
    const auto boot_seconds = boot_time_seconds();
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (!boot_seconds || ticks_per_second <= 0) return std::nullopt;
    return StartClock{*boot_seconds, ticks_per_second};
}

// What /proc/PID/stat tells: the state letter and the start time in clock ticks after boot. The
// name in parentheses may hold anything, ")" included, so the fields are read after the last ")".
struct StatFields {
    char state = '?';
    std::uint64_t start_ticks = 0;
};

std::optional<StatFields> parse_stat(std::string_view stat) {
    auto close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    std::vector<std::string_view> fields;  // fields[0] is field 3 of proc(5), the state
    std::size_t at = 0;
    while (at < rest.size() && fields.size() < 20) {
        while (at < rest.size() && rest[at] == ' ') ++at;
        std::size_t end = rest.find(' ', at);
        if (end == std::string_view::npos) end = rest.size();
        if (end > at) fields.push_back(rest.substr(at, end - at));
        at = end;
    }
    if (fields.size() < 20 || fields[0].empty()) return std::nullopt;
    auto start = parse_number<std::uint64_t>(fields[19]);  // field 22, starttime
    if (!start) return std::nullopt;
    return StatFields{fields[0][0], *start};
}

// A process that has ended is still listed until its parent reaps it; it is not running.
bool has_ended(char state) {
    return state == 'Z' || state == 'X' || state == 'x';
}

// /proc/PID/status escapes a newline as "\n" and a backslash as "\\" in the name.
std::string unescape_status_name(std::string_view escaped) {
    std::string name;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 1 < escaped.size()) {
            char next = escaped[i + 1];
            if (next == 'n' || next == '\\') {
                name += next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        name += escaped[i];
    }
    return name;
}

std::optional<std::string> read_exe_link(int folder) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t got = readlinkat(folder, "exe", target.data(), target.size());
        if (got < 0) return std::nullopt;
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            break;
        }
        target.resize(target.size() * 2);
    }
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return target;
}

std::string_view base_name(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The kernel cuts names at 15 bytes; the executable's or the command line's base name gives the
// whole name back when it continues the cut one.
std::string full_name(const std::string& kernel_name, const std::optional<std::string>& exe,
                      int folder) {
    if (kernel_name.size() < kernel_name_bytes) return kernel_name;
    auto continues = [&](std::string_view candidate) {
        return candidate.size() > kernel_name.size() && candidate.starts_with(kernel_name);
    };
    if (exe && continues(base_name(*exe))) return std::string(base_name(*exe));
    auto command_line = read_proc_file(folder, "cmdline");
    if (command_line) {
        std::string_view first(command_line->c_str());  // up to the first NUL
        if (continues(base_name(first))) return std::string(base_name(first));
    }
    return kernel_name;
}

std::optional<ProcessInfo> read_process(std::uint32_t pid, const StartClock& clock) {
    const std::string folder_path = "/proc/" + std::to_string(pid);
    // Everything is read through this one folder, so a reused process id cannot mix two processes.
    // A plain open: a search lists every process, and the folder's mount is of no interest here.
    const FileDescriptor opened(open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid()) return std::nullopt;
    const int folder = opened.get();
    auto stat_text = read_proc_file(folder, "stat");
    if (!stat_text) return std::nullopt;
    auto stat = parse_stat(*stat_text);
    if (!stat || has_ended(stat->state)) return std::nullopt;
    auto status = read_proc_file(folder, "status");
    if (!status) return std::nullopt;
    auto escaped_name = line_value(*status, "Name:");
    if (!escaped_name) return std::nullopt;

    auto exe = read_exe_link(folder);
    if (!exe) {
        // Refused, or the process ended meanwhile: only a living process is listed.
        auto again = read_proc_file(folder, "stat");
        auto now = again ? parse_stat(*again) : std::nullopt;
        if (!now || has_ended(now->state)) return std::nullopt;
    }

    ProcessInfo info;
    info.pid = pid;
    info.name =
        to_valid_utf8(full_name(unescape_status_name(skip_blanks(*escaped_name)), exe, folder));
    if (exe) info.exe = to_valid_utf8(*exe);
    if (auto uid_line = line_value(*status, "Uid:")) {
        std::string_view uids = skip_blanks(*uid_line);
        info.uid = parse_number<uid_t>(uids.substr(0, uids.find_first_of(" \t")));
    }
    info.start_seconds = clock.seconds_at(stat->start_ticks);
    return info;
}

std::vector<std::uint32_t> process_ids() {
    std::vector<std::uint32_t> ids;
    auto proc = OpenFolder::open("/proc", OpenFolder::Follow::Link);
    if (!proc) return ids;
    FolderListing listing(*proc);
    FolderListing::Entry entry;
    while (listing.next(entry)) {
        std::string_view name = entry.name;
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (auto pid = parse_number<std::uint32_t>(name)) ids.push_back(*pid);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

std::vector<ProcessInfo> list_processes() {
    std::vector<ProcessInfo> processes;
    const auto clock = start_clock();
    if (!clock) return processes;
    for (std::uint32_t pid : process_ids())
        if (auto info = read_process(pid, *clock)) processes.push_back(std::move(*info));
    return processes;
}

std::optional<ProcessInfo> find_process(std::uint32_t pid) {
    const auto clock = start_clock();
    if (!clock) return std::nullopt;
    return read_process(pid, *clock);
}

std::map<uid_t, std::string> user_names(const std::set<uid_t>& uids) {
    std::map<uid_t, std::string> names;
    std::vector<char> buffer(16384);
    for (uid_t uid : uids) {
        passwd entry{};
        passwd* found = nullptr;
        int error;
        while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        if (error == 0 && found != nullptr && found->pw_name != nullptr)
            names.emplace(uid, to_valid_utf8(found->pw_name));
    }
    return names;
}

}  // namespace sorvane::platform
