#pragma once

namespace mirvane {

// What the document needs of a window that shows one of its boards. The
// window refers to its board by number and owns no lecture data.
class BoardWindow {
public:
    virtual ~BoardWindow() = default;
    virtual int boardIndex() const = 0;
    // Exchanges this window's board with the next one; afterwards this window
    // shows the next number. Does nothing when no window shows that board.
    virtual void swapWithNext() = 0;
    // The heartbeat's tick, with the timer's code.
    virtual void tick(int code) = 0;
};

}  // namespace mirvane
