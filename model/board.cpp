#include "model/board.h"

#include <algorithm>
#include <atomic>

namespace mirvane {

namespace {

// Boards are built on more than one thread (loading, recovery): relaxed is
// enough, since only distinctness matters.
std::atomic<std::uint64_t> nextContentId{1};

}  // namespace

std::uint64_t Board::freshContentId()
{
    return nextContentId.fetch_add(1, std::memory_order_relaxed);
}

Board& Board::operator=(const Board& other)
{
    if (this != &other) {
        events_ = other.events_;
        renew();
    }
    return *this;
}

Board& Board::operator=(Board&& other) noexcept
{
    if (this != &other) {
        events_ = std::move(other.events_);
        contentId_ = other.contentId_;
        other.renew();
    }
    return *this;
}

int Board::append(const Event& e)
{
    events_.push_back(e);
    return count() - 1;
}

void Board::removeRun(int i, int n)
{
    if (i < 0 || n <= 0 || i >= count())
        return;
    const int last = std::min(count(), i + n);
    events_.erase(events_.begin() + i, events_.begin() + last);
    renew();
}

void Board::removeAll()
{
    events_.clear();
    renew();
}

}  // namespace mirvane
