#pragma once

// How a board's drawn points find the earlier point they join, and which
// kinds draw with the thick pen: the one reading of a board that the window,
// the Flash movie and the stroke finder share. The web page's player keeps a
// copy in JavaScript; tests/data/eventpairs.json holds both to the same
// answers.

#include "model/event.h"

#include <cstdint>

namespace mirvane {

class Board;

// Thick pen, thick line and thick circle.
bool isThick(int kind);

// The index of the earlier Event that Event i joins, or -1:
// - a stroke point (pen or thick pen, DRAG): the nearest earlier DOWN or DRAG
//   point, of any kind;
// - a line end (line or thick line, DOWN) and an erase rectangle's second
//   corner (erase, DOWN): the nearest earlier DOWN point, of any kind;
// - a circle centre (circle or thick circle, DOWN): the Event just before it,
//   whose x holds the radius.
// -1 when the partner is missing (nothing earlier, a circle at index 0), for
// every other phase and kind, unknown ones included, and for an i outside the
// board. The searches cross frames and other kinds and stop at the first match.
int partnerOf(const Board& board, int i);

// A circle's radius: its radius point's x minus its centre's x, exactly. In a
// damaged lecture the two can lie further apart than 32 bits hold; the movie
// clamps the difference to its range.
std::int64_t exactCircleRadius(const Event& radiusPoint, const Event& centre);
// The same radius wrapped to 32 bits, as the window's coordinate arithmetic wraps.
std::int32_t circleRadius(const Event& radiusPoint, const Event& centre);

}  // namespace mirvane
