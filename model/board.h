#pragma once

// A board's Events in the order they were recorded. Appended at the end only;
// removing records destroys the pictures they own.

#include "model/event.h"

#include <cstdint>
#include <vector>

namespace mirvane {

class Board {
public:
    Board() = default;
    // A copy goes its own way: it gets a name of its own. Moving takes the name along.
    Board(const Board& other) : events_(other.events_) {}
    Board(Board&& other) noexcept : events_(std::move(other.events_)), contentId_(other.contentId_) { other.renew(); }
    Board& operator=(const Board& other);
    Board& operator=(Board&& other) noexcept;

    // Names what the board holds: kept while records are only appended, new
    // after any other change, and never shared by two boards. Lets a window
    // tell whether pictures of an earlier state still show a prefix of this one.
    std::uint64_t contentId() const { return contentId_; }

    int count() const { return static_cast<int>(events_.size()); }
    bool isEmpty() const { return events_.empty(); }
    // Changing a record in place is not appending.
    Event& at(int i)
    {
        renew();
        return events_[static_cast<std::size_t>(i)];
    }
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
    static std::uint64_t freshContentId();
    void renew() { contentId_ = freshContentId(); }

    std::vector<Event> events_;
    std::uint64_t contentId_ = freshContentId();
};

}  // namespace mirvane
