#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "secure_zero.hpp"

namespace sorvane {

// A fixed-size byte buffer that is overwritten with zeros before it is freed, on every path out.
// It never grows, so its bytes are never copied into memory that is released unwiped.
class WipedBuffer {
  public:
    explicit WipedBuffer(std::size_t size)
        : bytes_(std::make_unique_for_overwrite<unsigned char[]>(size)), size_(size) {}
    ~WipedBuffer() { secure_zero(bytes_.get(), size_); }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;

    unsigned char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::span<const unsigned char> first(std::size_t count) const { return {bytes_.get(), count}; }

  private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};

}  // namespace sorvane
