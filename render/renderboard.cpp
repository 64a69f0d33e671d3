/*
 * Clears the canvas through one painter, then replays onto it the board's events from frame 0 up
 * to toFrame.
 */
#include "render/renderboard.h"

namespace mirvane {

void renderBoard(const Board& board, BoardPens pens, int toFrame, Canvas& canvas, const DisplaySettings& settings)
{
    BoardPainter painter(canvas, pens);
    painter.setSettings(settings);
    painter.clear();
    const BoardPainter::Span span = BoardPainter::framesSpan(board, 0, toFrame);
    painter.drawEvents(board, span.first, span.end);
}

}  // namespace mirvane
