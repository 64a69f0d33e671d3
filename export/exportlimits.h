#pragma once

// What the movie format can hold: 16-bit frame counts, frame numbers,
// character ids and depths. The export refuses a lecture that would pass
// them before it starts, instead of writing a movie that wraps around.

#include <QString>

#include <span>

namespace mirvane {

class Board;
class CScribbleDoc;

constexpr int EXPORT_MAX_SHAPES_PER_BOARD = 59000;  // drawing depths 1000 .. 59999, below the pointer

// Drawing shapes and bitmaps a board can make at most.
struct DrawingBound {
    int shapes = 0;
    int bitmaps = 0;
};
DrawingBound drawingBound(const Board& board);

// Empty when the lecture with these board lengths fits in one movie;
// otherwise the message for the user.
QString exportLimitProblem(const CScribbleDoc& doc, std::span<const int> boardLengths);
// The same with the lengths the lecture's sound store holds; it needs only
// their counts, not the samples (SoundReading::LengthsOnly). Board 0 is
// selected afterwards.
QString exportLimitProblem(CScribbleDoc& doc);

}  // namespace mirvane
