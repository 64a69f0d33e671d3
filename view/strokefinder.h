#pragma once

// Which Event drew what lies under a point of a board window, so that a
// lecturer can point at a stroke to find the moment it was drawn.

namespace mirvane {

class Board;
class BoardRenderer;

// A click this close to a line, outline or picture still points at it.
constexpr int STROKE_REACH = 4;

// The Event among the board's first `end` whose drawing in the main area
// passes nearest client pixel (px, py), within reach pixels of its edge;
// the later of two equally near ones, since it lies on top. -1 for none.
int strokeAt(const BoardRenderer& renderer, int end, int px, int py, int reach = STROKE_REACH);

// The Events of the one press, drag and release that drew Event i: from the
// press (or, for a line end or circle, the point it joins) to the release.
struct StrokeSpan {
    int first;
    int last;
};
StrokeSpan strokeSpan(const Board& board, int i);

}  // namespace mirvane
