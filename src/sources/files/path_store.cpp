/*
 * Stores paths back to back in mapped chunks and finds them again by index or by byte position.
 * Appending first secures a chunk with room, then records where each path starts and copies its
 * bytes with a closing line feed. Offsets count from the start of the path's own chunk, so a
 * lookup needs both the offset and the chunk, which is found through the index of the first path
 * in each chunk. The first chunk is mapped alone, while later ones of normal size come from a
 * stock that is refilled two at a time.
 */
#include "path_store.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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

}  // namespace

void PathStore::Unmap::operator()(char* bytes) const {
    platform::unmap_memory(bytes, size);
}

PathStore::Prepared PathStore::prepare_chunks() {
    // One large page is cut into exactly two chunks of 1 MiB, and both add_prepared and the
    // destructor of Prepared rely on that size.
    static_assert(2 * CHUNK_BYTES == platform::LARGE_PAGE_BYTES);
    return Prepared(platform::map_large_pages(platform::LARGE_PAGE_BYTES));
}

PathStore::Prepared::~Prepared() {
    if (bytes_ != nullptr) platform::unmap_memory(bytes_, platform::LARGE_PAGE_BYTES);
}

void PathStore::add_prepared(Prepared prepared) {
    // Taking the pointer out leaves null behind, so the destructor of Prepared does not unmap
    // memory the chunks now own.
    char* bytes = std::exchange(prepared.bytes_, nullptr);
    if (bytes == nullptr) return;
    // Each half is a chunk of its own, unmapped on its own.
    std::unique_ptr<char[], Unmap> first(bytes, Unmap{CHUNK_BYTES});
    std::unique_ptr<char[], Unmap> second(bytes + CHUNK_BYTES, Unmap{CHUNK_BYTES});
    // Chunks are taken from the back, so the lower half goes in last and is used first.
    ready_.push_back(std::move(second));
    ready_.push_back(std::move(first));
}

void PathStore::drop_prepared() {
    std::vector<std::unique_ptr<char[], Unmap>>().swap(ready_);
}

// Looks at the last chunk alone; room left at the end of earlier ones stays unused, because paths
// must be stored in index order. The reference holds until the next chunk is added, which may move
// the vector's elements.
PathStore::Chunk& PathStore::chunk_for(std::size_t needed) {
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < needed)
        add_chunk(needed);
    return chunks_.back();
}

void PathStore::Lines::add(std::string_view path) {
    const auto index = static_cast<std::uint32_t>(lengths.size());
    bytes.append(path);
    bytes.push_back('\n');
    // The length leaves out the line feed, which is why append adds 1 wherever it counts bytes.
    lengths.push_back(static_cast<std::uint32_t>(path.size()));
    if (!is_ascii(path)) {
        non_ascii.push_back(index);
        if (holds_ascii_folding_character(path)) folds_to_ascii.push_back(index);
    }
}

void PathStore::Lines::clear() {
    bytes.clear();
    lengths.clear();
    non_ascii.clear();
    folds_to_ascii.clear();
}

void PathStore::append(const Lines& lines) {
    const auto first = static_cast<std::uint32_t>(offsets_.size());
    std::size_t from = 0;  // byte where the next path starts in `lines`
    for (std::size_t next = 0; next < lines.size();) {
        // The chunk has room for at least this path, so the inner loop takes one or more and the
        // outer loop always advances.
        Chunk& chunk = chunk_for(lines.lengths[next] + 1);
        // As many whole paths as fit in this chunk, copied at once.
        std::size_t bytes = 0;
        std::size_t end = next;
        while (end < lines.size() &&
               bytes + lines.lengths[end] + 1 <= chunk.capacity - chunk.used) {
            // With 100 bytes used and paths of 4 and 6 bytes, the offsets are 100 and 105, and 12
            // bytes are then copied in one go.
            offsets_.push_back(static_cast<std::uint32_t>(chunk.used + bytes));
            bytes += lines.lengths[end] + 1;
            ++end;
        }
        std::memcpy(chunk.bytes.get() + chunk.used, lines.bytes.data() + from, bytes);
        chunk.used += bytes;
        from += bytes;
        next = end;
    }
    // Indexes in the batch count from its own first path, so they are shifted by the number of
    // paths stored before it: index 3 after 50 paths becomes 53.
    for (auto index : lines.non_ascii) non_ascii_.push_back(first + index);
    for (auto index : lines.folds_to_ascii) folds_to_ascii_.push_back(first + index);
}

void PathStore::append(std::string_view path) {
    const std::size_t needed = path.size() + 1;
    Chunk& chunk = chunk_for(needed);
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
    // A small list stays in one chunk of ordinary pages, as does a path too long for a chunk.
    if (chunk.capacity > CHUNK_BYTES || chunks_.empty()) {
        chunk.bytes = map_chunk(chunk.capacity);
    } else {
        // A list that grows past its first chunk takes the rest in pairs, on large pages.
        if (ready_.empty()) {
            Prepared pair = prepare_chunks();
            if (!pair.ready()) throw std::bad_alloc();
            add_prepared(std::move(pair));
        }
        chunk.bytes = std::move(ready_.back());
        ready_.pop_back();
    }
    // This must run before the new path's offset is pushed, so that the count of offsets is still
    // that path's index.
    chunk.first_path = offsets_.size();
    chunks_.push_back(std::move(chunk));
}

void PathStore::clear() {
    // Swapping with empty vectors gives the memory back, which clear() would keep.
    std::vector<Chunk>().swap(chunks_);
    drop_prepared();
    std::vector<std::uint32_t>().swap(offsets_);
    std::vector<std::uint32_t>().swap(non_ascii_);
    std::vector<std::uint32_t>().swap(folds_to_ascii_);
}

// Finds the first chunk that starts after the index and steps back one. With chunks starting at
// paths 0, 100 and 250, index 120 stops at the third and gives the second. The index must be below
// size().
std::size_t PathStore::chunk_of(std::size_t index) const {
    auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                  [](std::size_t i, const Chunk& c) { return i < c.first_path; });
    return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

// A path's end is not stored: it is the start of the next path, less the line feed. For the last
// path of a chunk the next offset belongs to another chunk, so the used byte count serves instead.
// The view stays valid while more paths are appended, since chunk bytes do not move, and ends with
// clear().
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
    // The search stays inside this chunk's offsets, which ascend there but start again from zero
    // in the next chunk. With starts 0, 5 and 12, offset 7 belongs to the second path, as does the
    // line feed at 11.
    auto after = std::upper_bound(begin, end, static_cast<std::uint32_t>(offset));
    return static_cast<std::size_t>(after - offsets_.begin()) - 1;
}

std::size_t PathStore::bytes_reserved() const {
    std::size_t total = chunks_.capacity() * sizeof(Chunk);
    for (const auto& chunk : chunks_) total += chunk.capacity;
    total += ready_.size() * CHUNK_BYTES + ready_.capacity() * sizeof(ready_[0]);
    total += offsets_.capacity() * sizeof(std::uint32_t);
    total += non_ascii_.capacity() * sizeof(std::uint32_t);
    total += folds_to_ascii_.capacity() * sizeof(std::uint32_t);
    return total;
}

}  // namespace sorvane
