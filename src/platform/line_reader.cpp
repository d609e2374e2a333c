/*
 * Cuts a descriptor's byte stream into lines. The bytes from start_ to end_ are read but not yet
 * handed out; they carry over between calls, and fill() overwrites the buffer only once
 * read_line() has used them up.
 */
#include "line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/secure_zero.hpp"

namespace sorvane::platform {

bool LineReader::fill() {
    for (;;) {
        const ssize_t count = read(fd_, buffer_.data(), buffer_.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failed_ = true;
        start_ = 0;
        end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
        return count > 0;
    }
}

LineReader::Outcome LineReader::read_line(std::string& line) {
    return read_line(line, line.max_size());
}

LineReader::Outcome LineReader::read_line(std::string& line, std::size_t max_bytes) {
    line.clear();
    bool too_long = false;
    for (;;) {
        // At the end of input an overlong line without a line feed still counts as TooLong, not as
        // End.
        if (start_ == end_ && !fill()) {
            if (failed_) return Outcome::Failed;
            if (too_long) return Outcome::TooLong;
            return line.empty() ? Outcome::End : Outcome::Line;
        }
        const char* from = buffer_.data() + start_;
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
        const std::size_t take = feed ? static_cast<std::size_t>(feed - from) + 1 : end_ - start_;
        const std::size_t content = feed ? take - 1 : take;
        // Checked before each append, so `line` never outgrows the cap. With max_bytes 5, "hello"
        // and its line feed pass: content is 5, take is 6.
        if (!too_long && line.size() + content > max_bytes) {
            too_long = true;
            secure_wipe(line);  // part of a request: what the user typed does not linger
            line.shrink_to_fit();
        }
        if (!too_long) line.append(from, take);
        start_ += take;
        if (feed) return too_long ? Outcome::TooLong : Outcome::Line;
    }
}

}  // namespace sorvane::platform
