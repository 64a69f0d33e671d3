#include "model/board.h"

#include <algorithm>

namespace mirvane {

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
}

void Board::removeAll()
{
    events_.clear();
}

}  // namespace mirvane
