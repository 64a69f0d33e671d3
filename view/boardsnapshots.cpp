#include "view/boardsnapshots.h"

#include "model/board.h"

#include <algorithm>

namespace mirvane {

bool BoardSnapshots::follow(const Context& context, const Board& board)
{
    bool changed = false;
    if (!(context == context_)) {
        clear();
        context_ = context;
        changed = true;
    }
    if (board.contentId() != contentId_ || board.count() < knownCount_) {
        clear();
        changed = true;
        contentId_ = board.contentId();
        knownCount_ = 0;
        orderedTo_ = 0;
    }
    // Only appended since: the check goes on where it stopped.
    const int n = board.count();
    if (orderedTo_ == knownCount_) {
        int i = orderedTo_;
        while (i < n && board[i].frame >= 0 && (i == 0 || board[i].frame >= board[i - 1].frame))
            ++i;
        orderedTo_ = i;
    }
    knownCount_ = n;
    return changed;
}

void BoardSnapshots::keepBefore(const Board& board, int firstChanged)
{
    firstChanged = std::max(firstChanged, 0);
    for (auto it = pictures_.upper_bound(firstChanged); it != pictures_.end();) {
        bytes_ -= it->second.image.bytes();
        it = pictures_.erase(it);
    }
    contentId_ = board.contentId();
    if (orderedTo_ >= firstChanged) {
        orderedTo_ = std::min(firstChanged, board.count());
        knownCount_ = orderedTo_;
    } else {
        knownCount_ = board.count();
    }
    follow(context_, board);
}

int BoardSnapshots::nearest(int n) const
{
    auto it = pictures_.upper_bound(n);
    if (it == pictures_.begin())
        return -1;
    return std::prev(it)->first;
}

int BoardSnapshots::nextAfter(int n) const
{
    const auto it = pictures_.upper_bound(n);
    return it == pictures_.end() ? -1 : it->first;
}

void BoardSnapshots::restore(int n, QImage& image)
{
    const auto it = pictures_.find(n);
    if (it == pictures_.end())
        return;
    it->second.image.unpack(image);
    it->second.lastUse = ++useClock_;
    ++restores_;
}

void BoardSnapshots::keep(int n, const QImage& image)
{
    if (const auto it = pictures_.find(n); it != pictures_.end()) {
        it->second.lastUse = ++useClock_;
        return;
    }
    if (budget_ == 0 || !SnapshotImage::packs(image))
        return;
    SnapshotImage packed = SnapshotImage::pack(image);
    const std::size_t size = packed.bytes();
    if (size > budget_)
        return;
    dropLeastRecentlyUsed(size);
    pictures_.emplace(n, Picture{std::move(packed), ++useClock_});
    bytes_ += size;
    peakBytes_ = std::max(peakBytes_, bytes_);
}

void BoardSnapshots::setBudget(std::size_t bytes)
{
    budget_ = bytes;
    dropLeastRecentlyUsed(0);
}

void BoardSnapshots::dropLeastRecentlyUsed(std::size_t spare)
{
    // Least recently used first: what the lecturer went back to lately is
    // where they are likely to go again.
    while (bytes_ + spare > budget_ && !pictures_.empty()) {
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        bytes_ -= oldest->second.image.bytes();
        pictures_.erase(oldest);
    }
}

void BoardSnapshots::clear()
{
    pictures_.clear();
    bytes_ = 0;
}

}  // namespace mirvane
