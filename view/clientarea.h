#pragma once

// The part of a board window the renderer reads at the start of every
// drawing operation.

#include <QSize>

namespace mirvane {

class ClientArea {
public:
    virtual ~ClientArea() = default;
    // W x H, the drawing area in pixels.
    virtual QSize clientSize() const = 0;
    // Puts the mouse cursor on client pixel (x, y); the host converts to the screen.
    virtual void moveCursor(int x, int y) = 0;
};

// A client area that is only a size: rendering without a window.
class FixedClientArea : public ClientArea {
public:
    explicit FixedClientArea(QSize size) : size_(size) {}
    QSize clientSize() const override { return size_; }
    void moveCursor(int, int) override {}
    void setSize(QSize size) { size_ = size; }

private:
    QSize size_;
};

}  // namespace mirvane
