#pragma once

// A board's Events in the order they were recorded. Appended at the end only;
// removing records destroys the pictures they own.

#include "model/event.h"

#include <vector>

namespace mirvane {

class Board {
public:
    int count() const { return static_cast<int>(events_.size()); }
    bool isEmpty() const { return events_.empty(); }
    Event& at(int i) { return events_[static_cast<std::size_t>(i)]; }
    const Event& at(int i) const { return events_[static_cast<std::size_t>(i)]; }
    const Event& operator[](int i) const { return at(i); }

    // Returns the index of the new record.
    int append(const Event& e);
    // Removes n records from index i on; the range is clipped to the board.
    void removeRun(int i, int n);
    void removeAll();
    void reserve(int n) { events_.reserve(static_cast<std::size_t>(n)); }

    auto begin() const { return events_.begin(); }
    auto end() const { return events_.end(); }

private:
    std::vector<Event> events_;
};

}  // namespace mirvane
