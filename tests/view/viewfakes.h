#pragma once

// A board window's drawing seams as the tests drive them: a canvas that
// records its calls, a client area that records cursor moves, and a
// document with one board to fill with Events.

#include "tests/model/fakehosts.h"
#include "model/scribbledoc.h"
#include "view/canvas.h"
#include "view/clientarea.h"
#include "view/displaystate.h"

#include <string>
#include <vector>

namespace mirvane::test {

class RecordingCanvas : public Canvas {
public:
    struct Call {
        std::string op;
        Pen pen;
        int a, b, c, d;
    };
    void fillWhite(int x, int y, int w, int h) override { calls.push_back({"fill", {}, x, y, w, h}); }
    void line(const Pen& pen, int x1, int y1, int x2, int y2) override { calls.push_back({"line", pen, x1, y1, x2, y2}); }
    void ellipse(const Pen& pen, int l, int t, int r, int b) override { calls.push_back({"ellipse", pen, l, t, r, b}); }
    void invertLine(int x1, int y1, int x2, int y2) override { calls.push_back({"invert", {}, x1, y1, x2, y2}); }
    void stretchImage(const QImage&, int x, int y, int w, int h) override { calls.push_back({"image", {}, x, y, w, h}); }

    std::vector<Call> calls;
};

class RecordingClient : public ClientArea {
public:
    QSize clientSize() const override { return size; }
    void moveCursor(int x, int y) override { moves.push_back({x, y}); }

    QSize size{1000, 750};
    std::vector<std::pair<int, int>> moves;
};

// A new lecture, stopped at the end of its empty board 0, with the display flags off.
struct BoardFixture : DocFixture {
    BoardFixture() { display::reset(); }
    ~BoardFixture() { display::reset(); }

    Board& board() { return doc.boards[0]; }
    int add(int frame, int kind, int phase, int x, int y, int color = 1)
    {
        Event e;
        e.frame = frame;
        e.kind = kind;
        e.phase = phase;
        e.x = x;
        e.y = y;
        e.color = color;
        return board().append(e);
    }
};

}  // namespace mirvane::test
