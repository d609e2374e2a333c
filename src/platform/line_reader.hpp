#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace sorvane::platform {

// Reads lines from a descriptor through a buffer of 8192 bytes.
class LineReader {
  public:
    enum class Outcome { Line, End, Failed, TooLong };

    explicit LineReader(int fd) : fd_(fd) {}

    // The next line, its line feed included; a last line without one is given as it is. End when
    // nothing is left to read, Failed when a read fails.
    Outcome read_line(std::string& line);
    // The same, but a line longer than `max_bytes` (its line feed not counted) is not kept: it is
    // read to its end and dropped, `line` is left empty and the answer is TooLong, so one hostile
    // line costs no more memory than the cap.
    Outcome read_line(std::string& line, std::size_t max_bytes);

  private:
    bool fill();

    int fd_;
    std::array<char, 8192> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;
};

}  // namespace sorvane::platform
