#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane {

// Paths laid end to end in fixed-size chunks, each followed by a line feed, with one 32-bit offset
// per path: about the path bytes plus 5 bytes a path, and no heap string per path. Tokens never
// hold a line feed, so a match found by scanning a chunk never spans two paths.
class PathStore {
  public:
    static constexpr std::size_t CHUNK_BYTES = std::size_t{1} << 20;

    // Chunk memory is mapped with its pages already present: touching fresh pages one fault at a
    // time costs more than the listing itself on virtual machines.
    struct Unmap {
        std::size_t size;
        void operator()(char* bytes) const;
    };

    struct Chunk {
        std::unique_ptr<char[], Unmap> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t first_path = 0;  // index of the first path stored in this chunk
    };

    // Memory for the next two chunks, on large pages with every page present, made by any thread
    // without the store: filling fresh memory costs its first writes, and a thread that makes it
    // ahead takes that cost off the one that appends.
    class Prepared {
      public:
        Prepared(Prepared&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
        Prepared& operator=(Prepared&&) = delete;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        ~Prepared();
        bool ready() const { return bytes_ != nullptr; }

      private:
        friend class PathStore;
        explicit Prepared(char* bytes) : bytes_(bytes) {}
        char* bytes_;
    };
    // Not ready when there is no memory for it.
    static Prepared prepare_chunks();
    void add_prepared(Prepared prepared);
    std::size_t prepared_chunks() const { return ready_.size(); }
    // Gives back prepared chunks that were not used.
    void drop_prepared();

    void append(std::string_view path);
    // Paths laid out as the store keeps them, by a thread that does not hold the store: each
    // followed by a line feed, with their lengths and which of them hold non-ASCII bytes or
    // characters that lower-case into ASCII. Appending one costs a copy of its bytes.
    struct Lines {
        std::string bytes;
        std::vector<std::uint32_t> lengths;
        std::vector<std::uint32_t> non_ascii;       // indexes among these paths
        std::vector<std::uint32_t> folds_to_ascii;  // the same

        void add(std::string_view path);
        std::size_t size() const { return lengths.size(); }
        void clear();
    };
    // The same as appending each of them in turn.
    void append(const Lines& lines);
    void clear();

    std::size_t size() const { return offsets_.size(); }
    bool empty() const { return offsets_.empty(); }
    std::string_view at(std::size_t index) const;

    const std::vector<Chunk>& chunks() const { return chunks_; }
    // Index of the path whose bytes hold `offset` of `chunk` (offset not past the chunk's end).
    std::size_t path_at(std::size_t chunk, std::size_t offset) const;
    std::size_t path_start(std::size_t index) const { return offsets_[index]; }
    // Paths in walk order that hold non-ASCII bytes, and those among them whose lower-casing can
    // produce ASCII letters (U+0130, U+212A).
    const std::vector<std::uint32_t>& non_ascii() const { return non_ascii_; }
    const std::vector<std::uint32_t>& folds_to_ascii() const { return folds_to_ascii_; }

    std::size_t bytes_reserved() const;

  private:
    std::size_t chunk_of(std::size_t index) const;

    void add_chunk(std::size_t needed);
    Chunk& chunk_for(std::size_t needed);

    std::vector<Chunk> chunks_;
    // Memory for the next chunks past the first, taken from the back.
    std::vector<std::unique_ptr<char[], Unmap>> ready_;
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> non_ascii_;
    std::vector<std::uint32_t> folds_to_ascii_;
};

}  // namespace sorvane
