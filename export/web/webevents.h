#pragma once

// A board's Events as the web page's player reads them: one byte of kind and
// phase per Event, then only what changed since the Event before it, as
// variable-length numbers. A dense hour of handwriting stays a small part of
// the page next to its sound.
//
// Per Event: a head byte (bits 0-3 the kind, 0 for one the player draws
// nothing for; bits 4-5 the phase, 0 for one outside the table; bit 6: the
// frame changed; bit 7: the colour changed), then the frame's step and the
// colour if they changed, then the steps in x and y. A picture's placing
// Event adds its width, height and picture number plus one (0: none).
// Numbers are little-endian base-128, signed ones zigzagged first.

#include <cstdint>
#include <functional>
#include <vector>

class QImage;

namespace mirvane {

class Board;

// Gives the picture's number in the page, or -1 when it cannot be shown.
using PictureNumber = std::function<int(const QImage*)>;

// Appends the board's Events to out.
void packBoardEvents(const Board& board, const PictureNumber& pictureNumber, std::vector<std::uint8_t>& out);

}  // namespace mirvane
