#include "move_copies.hpp"

#include <filesystem>
#include <mutex>
#include <unordered_set>

#include "latest_scan.hpp"
#include "platform/read_only_file.hpp"
#include "same_content.hpp"

namespace sorvane {
namespace {

using platform::FileState;
using platform::ReadOnlyFile;
using platform::state_of;

constexpr const char* NOT_IN_SCAN = "not part of the latest scan";
constexpr const char* GONE = "no longer there";
constexpr const char* NOT_REGULAR = "not a regular file";
constexpr const char* KEEP_CHOSEN = "the copy to keep was also chosen, so this one stays";
constexpr const char* NOT_A_COPY = "no longer an exact copy of the file being kept";

// Held from the last look at a pair to the end of its move, by every clean-up call: two calls in
// flight that each keep the other's file ("move a, keep b" and "move b, keep a") would otherwise
// both find their copy in place and both move, leaving no copy at all. With the gate, the second
// finds the first one's file gone (and out of the latest scan) and keeps its own.
std::mutex& move_gate() {
    static std::mutex gate;
    return gate;
}

// Whether two names lead to one directory entry, as "/a/b" and "/a/link-to-a/b" do: moving one
// would take the other with it. Names that cannot be resolved count as the same, to be safe.
bool same_entry(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error_a, error_b;
    const fs::path pa(a), pb(b);
    if (pa.filename() != pb.filename()) return false;
    const auto folder_a = fs::canonical(pa.parent_path().empty() ? "." : pa.parent_path(), error_a);
    const auto folder_b = fs::canonical(pb.parent_path().empty() ? "." : pb.parent_path(), error_b);
    return error_a || error_b || folder_a == folder_b;
}

// The state of the file to move and of the copy that stays, as they were when their whole
// contents were found equal.
struct ComparedPair {
    FileState moved;
    FileState kept;
};

// Both files are opened without following links, so a name swapped for a link is never read
// through, and compared to the end.
std::optional<ComparedPair> compare_with_keep(const std::string& path, const std::string& keep) {
    if (!latest_scan().contains(keep)) return std::nullopt;
    ReadOnlyFile a(path);
    ReadOnlyFile b(keep);
    if (!a.is_regular() || !b.is_regular()) return std::nullopt;
    if (a.state()->size != b.state()->size) return std::nullopt;
    if (a.state()->same_file(*b.state()) && same_entry(path, keep)) return std::nullopt;
    if (!same_content(a, b)) return std::nullopt;
    return ComparedPair{*a.state(), *b.state()};
}

class Mover {
  public:
    Mover(const std::vector<TrashItem>& items, const MoveToTrash& move_to_trash,
          const BeforeMove& before_move)
        : move_to_trash_(move_to_trash), before_move_(before_move) {
        for (const auto& item : items) requested_.insert(item.path);
    }

    void take(const TrashItem& item) {
        const std::string& path = item.path;
        if (!latest_scan().contains(path)) return skip(path, NOT_IN_SCAN);
        const auto state = state_of(path);
        if (!state) return skip(path, GONE);
        if (state->kind != FileState::Kind::Regular) return skip(path, NOT_REGULAR);

        std::optional<ComparedPair> compared;
        if (item.keep) {
            if (requested_.contains(*item.keep)) return skip(path, KEEP_CHOSEN);
            compared = compare_with_keep(path, *item.keep);
            if (!compared) return skip(path, NOT_A_COPY);
        }

        if (before_move_) before_move_(item);
        // The last look and the move are one step with respect to every other move.
        std::lock_guard gate(move_gate());
        // Look again right before the move: either file may have changed since it was read, and
        // another call may have moved the copy that was to stay.
        const auto now = state_of(path);
        if (!now) return skip(path, GONE);
        if (now->kind != FileState::Kind::Regular) return skip(path, NOT_REGULAR);
        if (compared) {
            const auto kept_now = state_of(*item.keep);
            if (!now->unchanged_since(compared->moved) || !kept_now ||
                !kept_now->unchanged_since(compared->kept) || !latest_scan().contains(*item.keep))
                return skip(path, NOT_A_COPY);
        }

        auto moved = move_to_trash_(path);
        if (!moved) return skip(path, moved.error());
        // A file with other names stays on disk under them: its move frees nothing.
        if (now->links <= 1) result_.freed += now->size;
        result_.moved.push_back(path);
        latest_scan().remove(path);
    }

    TrashResult done() { return std::move(result_); }

  private:
    void skip(const std::string& path, std::string reason) {
        result_.skipped.emplace_back(path, std::move(reason));
    }

    const MoveToTrash& move_to_trash_;
    const BeforeMove& before_move_;
    std::unordered_set<std::string> requested_;
    TrashResult result_;
};

}  // namespace

TrashResult move_copies(const std::vector<TrashItem>& items, const MoveToTrash& move_to_trash,
                        const BeforeMove& before_move) {
    Mover mover(items, move_to_trash, before_move);
    for (const auto& item : items) mover.take(item);
    return mover.done();
}

}  // namespace sorvane
