#pragma once

// Pictures of one board window at chosen points of its replay, so that a
// move to an earlier frame replays only what lies between the nearest
// picture and that frame. A picture at n is exactly what replaying Events
// [0, n) onto the cleared window leaves; it stays true while the board only
// grows, and the drawing context (sizes, zoom, origin, overview) is the one
// it was taken in.

#include "view/snapshotimage.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <map>

namespace mirvane {

class Board;

class BoardSnapshots {
public:
    // Everything besides the Events that decides the pixels they draw.
    struct Context {
        int board = -1;
        QSize client;
        QSize surface;
        QImage::Format format = QImage::Format_Invalid;
        double pixelRatio = 1;
        bool zoom = false;
        bool subWindow = false;
        int originX = 0;
        int originY = 0;

        friend bool operator==(const Context&, const Context&) = default;
    };

    // At most this much memory for the pictures of one window.
    static constexpr std::size_t DEFAULT_BUDGET = 64u << 20;
    // The replay cost between pictures: about a stroke segment each, so that
    // replaying from one picture to the next costs a few milliseconds.
    static constexpr int DEFAULT_SPACING = 1000;

    // Forgets the pictures that no longer show this board in this context,
    // and learns whether the board's frames still allow finding a frame's
    // Events by bisection. Call before every use. True when the context or
    // anything but appended Events changed since the last call.
    bool follow(const Context& context, const Board& board);
    // The board changed in frames >= frame only, through the caller's own
    // undo or kill: pictures of what lies before them stay.
    void keepBefore(const Board& board, int firstChanged);

    // Whether frames never go back along the board and none is negative.
    bool ordered() const { return orderedTo_ == knownCount_; }

    // The largest picture point at or below n, or -1.
    int nearest(int n) const;
    // The smallest picture point above n, or -1.
    int nextAfter(int n) const;
    // Writes the picture at n into image and counts it as used.
    void restore(int n, QImage& image);
    // Keeps image as the picture at n, dropping the least recently used past the budget.
    void keep(int n, const QImage& image);
    void clear();

    // Drops the least recently used pictures past the new budget at once.
    void setBudget(std::size_t bytes);
    void setSpacing(int cost) { spacing_ = cost; }
    int spacing() const { return spacing_; }
    int count() const { return static_cast<int>(pictures_.size()); }
    std::size_t bytes() const { return bytes_; }
    // The most the pictures ever took at once.
    std::size_t peakBytes() const { return peakBytes_; }
    int restores() const { return restores_; }

private:
    struct Picture {
        SnapshotImage image;
        std::uint64_t lastUse;
    };
    // Until the pictures and `spare` more bytes fit the budget.
    void dropLeastRecentlyUsed(std::size_t spare);
    std::map<int, Picture> pictures_;
    Context context_;
    std::uint64_t contentId_ = 0;
    int knownCount_ = 0;
    int orderedTo_ = 0;
    std::uint64_t useClock_ = 0;
    std::size_t bytes_ = 0;
    std::size_t peakBytes_ = 0;
    std::size_t budget_ = DEFAULT_BUDGET;
    int spacing_ = DEFAULT_SPACING;
    int restores_ = 0;
};

}  // namespace mirvane
