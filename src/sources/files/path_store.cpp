#include "path_store.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/unicode.hpp"
#include "platform/mapped_memory.hpp"

namespace sorvane {
namespace {

bool holds_ascii_folding_character(std::string_view path) {
    // U+0130 (C4 B0) lower-cases to "i" and a combining dot; U+212A (E2 84 AA) to "k".
    return path.find("\xC4\xB0") != std::string_view::npos ||
           path.find("\xE2\x84\xAA") != std::string_view::npos;
}

std::unique_ptr<char[], PathStore::Unmap> map_chunk(std::size_t size) {
    char* bytes = platform::map_memory(size);
    if (bytes == nullptr) throw std::bad_alloc();
    return std::unique_ptr<char[], PathStore::Unmap>(bytes, PathStore::Unmap{size});
}

std::unique_ptr<char[], PathStore::Unmap> map_chunk_pair(
    std::unique_ptr<char[], PathStore::Unmap>& second) {
    static_assert(2 * PathStore::CHUNK_BYTES == platform::LARGE_PAGE_BYTES);
    char* bytes = platform::map_large_pages(platform::LARGE_PAGE_BYTES);
    if (bytes == nullptr) throw std::bad_alloc();
    second = std::unique_ptr<char[], PathStore::Unmap>(bytes + PathStore::CHUNK_BYTES,
                                                       PathStore::Unmap{PathStore::CHUNK_BYTES});
    return std::unique_ptr<char[], PathStore::Unmap>(bytes,
                                                     PathStore::Unmap{PathStore::CHUNK_BYTES});
}

}  // namespace

void PathStore::Unmap::operator()(char* bytes) const {
    platform::unmap_memory(bytes, size);
}

void PathStore::append(std::string_view path) {
    const std::size_t needed = path.size() + 1;
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < needed)
        add_chunk(needed);
    Chunk& chunk = chunks_.back();
    const auto index = static_cast<std::uint32_t>(offsets_.size());
    offsets_.push_back(static_cast<std::uint32_t>(chunk.used));
    std::memcpy(chunk.bytes.get() + chunk.used, path.data(), path.size());
    chunk.bytes[chunk.used + path.size()] = '\n';
    chunk.used += needed;
    if (!is_ascii(path)) {
        non_ascii_.push_back(index);
        if (holds_ascii_folding_character(path)) folds_to_ascii_.push_back(index);
    }
}

void PathStore::add_chunk(std::size_t needed) {
    Chunk chunk;
    chunk.capacity = std::max(CHUNK_BYTES, needed);
    if (chunk.capacity > CHUNK_BYTES) {
        chunk.bytes = map_chunk(chunk.capacity);
    } else if (spare_) {
        chunk.bytes = std::move(spare_);
    } else if (chunks_.empty()) {
        // A small list stays in one chunk of ordinary pages.
        chunk.bytes = map_chunk(chunk.capacity);
    } else {
        // A list that grows past its first chunk takes the rest in pairs, on large pages.
        chunk.bytes = map_chunk_pair(spare_);
    }
    chunk.first_path = offsets_.size();
    chunks_.push_back(std::move(chunk));
}

void PathStore::clear() {
    // Swapping with empty vectors gives the memory back, which clear() would keep.
    std::vector<Chunk>().swap(chunks_);
    spare_.reset();
    std::vector<std::uint32_t>().swap(offsets_);
    std::vector<std::uint32_t>().swap(non_ascii_);
    std::vector<std::uint32_t>().swap(folds_to_ascii_);
}

std::size_t PathStore::chunk_of(std::size_t index) const {
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                  [](std::size_t i, const Chunk& c) { return i < c.first_path; });
    return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

std::string_view PathStore::at(std::size_t index) const {
    const std::size_t chunk = chunk_of(index);
    const Chunk& c = chunks_[chunk];
    const std::size_t start = offsets_[index];
    const bool last_in_chunk =
        index + 1 == offsets_.size() ||
        (chunk + 1 < chunks_.size() && chunks_[chunk + 1].first_path == index + 1);
    const std::size_t end = last_in_chunk ? c.used : offsets_[index + 1];
    return {c.bytes.get() + start, end - start - 1};
}

std::size_t PathStore::path_at(std::size_t chunk, std::size_t offset) const {
    const std::size_t first = chunks_[chunk].first_path;
    const std::size_t last =
        chunk + 1 < chunks_.size() ? chunks_[chunk + 1].first_path : offsets_.size();
    auto begin = offsets_.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = offsets_.begin() + static_cast<std::ptrdiff_t>(last);
    auto after = std::upper_bound(begin, end, static_cast<std::uint32_t>(offset));
    return static_cast<std::size_t>(after - offsets_.begin()) - 1;
}

std::size_t PathStore::bytes_reserved() const {
    std::size_t total = chunks_.capacity() * sizeof(Chunk);
    for (const auto& chunk : chunks_) total += chunk.capacity;
    if (spare_) total += CHUNK_BYTES;
    total += offsets_.capacity() * sizeof(std::uint32_t);
    total += non_ascii_.capacity() * sizeof(std::uint32_t);
    total += folds_to_ascii_.capacity() * sizeof(std::uint32_t);
    return total;
}

}  // namespace sorvane
