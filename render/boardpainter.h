#pragma once

// Draws a board's Events onto any canvas, as the windows, the command line,
// the board images and the video all show them. It holds no state of its
// own between Events: each one finds the earlier point it pairs with on the
// board. What only a window cares about (its preview lines, its cursor) is
// told to an observer.

#include "model/board.h"
#include "model/palette.h"
#include "render/displaysettings.h"

#include <cstdint>
#include <span>

namespace mirvane {

class Canvas;

// The document's 30 pens (width class i / 10, colour i % 10) and the dashed
// one that outlines the overview, as the document holds them.
struct BoardPens {
    std::span<const Pen, PEN_COUNT> solid;
    const Pen& dashed;
};

class PaintObserver {
public:
    virtual ~PaintObserver() = default;
    // A line, circle, picture or erase is about to go over what preview lines
    // there are; a pen stroke is not.
    virtual void beforeCovering() = 0;
    // A pointer gesture's press or drag lies at p, inside the client area.
    virtual void pointerAt(ClientPoint p) = 0;
    // The lecturer let the pointer go.
    virtual void pointerReleased() = 0;
};

class BoardPainter {
public:
    BoardPainter(Canvas& canvas, BoardPens pens, PaintObserver* observer = nullptr);

    // From the next drawing on; the canvas takes the smoothing at once.
    void setSettings(const DisplaySettings& settings);
    const DisplaySettings& settings() const { return settings_; }
    Canvas& canvas() const { return canvas_; }

    // White everywhere, then the overview frame.
    void clear();
    // Event i of the board; nothing for an index outside it.
    void drawEvent(const Board& board, int i);
    // Events [first, end), in array order.
    void drawEvents(const Board& board, int first, int end);
    // The overview's top and left edges and, with zoom, the zoomed part outlined in it.
    void drawSubWindowFrame();

    struct Span {
        int first = 0;
        int end = 0;
    };
    // The Events that frames from..to (both included) hold, found on a board
    // whose frames never go back: from the first of them up to the first past
    // `to`; empty when there is none. (0, -1) is taken as (0, 0).
    static Span framesSpan(const Board& board, int from, int to);

private:
    void cover();
    const Pen& pen(int widthClass, int color) const;
    void drawSegment(const Event& from, const Event& to, const Pen& main, const Pen& sub);
    void drawCircle(const Board& board, int i, const Pen& pen);
    void drawPicture(const Event& e);
    void drawErase(const Board& board, int i);
    void drawPictureFrame(ClientPoint at, ClientPoint size);

    Canvas& canvas_;
    BoardPens pens_;
    PaintObserver* observer_;
    DisplaySettings settings_;
};

}  // namespace mirvane
