#pragma once

// A board as it stands at a frame, drawn whole onto a canvas: the command
// line's render, the board images and the handout.

#include "render/boardpainter.h"

namespace mirvane {

// White everywhere, the overview frame, then every Event of frames 0..toFrame
// (-1 counts as 0). The same pixels as a window that clears and replays
// those frames with the same settings.
void renderBoard(const Board& board, BoardPens pens, int toFrame, Canvas& canvas, const DisplaySettings& settings);

}  // namespace mirvane
