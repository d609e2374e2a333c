#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

// Finds an ASCII needle in bytes, ignoring the case of ASCII letters. Compares the needle's first
// and last bytes sixteen positions at a time, then checks the bytes between.
class AsciiFinder {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    // `needle` must be ASCII and already lower-cased.
    explicit AsciiFinder(std::string_view needle);

    std::size_t find(const char* data, std::size_t size, std::size_t from) const;
    std::size_t size() const { return needle_.size(); }

  private:
    bool matches_at(const char* at) const;

    std::string needle_;
    unsigned char first_or_ = 0, first_ = 0, last_or_ = 0, last_ = 0;
};

}  // namespace sorvane
