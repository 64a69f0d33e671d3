// Turning tool points into a board's Events, and taking them back out.
// Renderer, lecture file and movie export all read these sequences back, so
// the invisible records (anchors, repeats, release copies) are part of the
// format and appear exactly where they always have.

#include "model/scribbledoc.h"

#include "audio/audiomanager.h"
#include "model/documenthost.h"
#include "model/journal/lecturejournal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace mirvane {

namespace {

// Arrowhead barbs: half-width and length along the segment, board units.
constexpr double kArrowHalfWidth = 10.0;
constexpr double kArrowLength = kArrowHalfWidth * 1.732;

bool isLineKind(int kind)
{
    return kind == EVENTKIND_LINE || kind == EVENTKIND_THICKLINE;
}

bool isCornerKind(int kind)
{
    return kind == EVENTKIND_GRID || kind == EVENTKIND_ERASE || kind == EVENTKIND_IMAGE;
}

std::int32_t truncated(double v)
{
    return static_cast<std::int32_t>(v);
}

// Appends a copy of the working record moved to (x, y) as kind and phase; it
// keeps the call's frame and colour.
void put(Board& board, Event& working, int x, int y, int kind, int phase)
{
    working.x = x;
    working.y = y;
    working.kind = kind;
    working.phase = phase;
    board.append(working);
}

int lastIndexOf(const Board& board, bool (*match)(const Event&))
{
    for (int i = board.count() - 1; i >= 0; --i)
        if (match(board[i]))
            return i;
    return -1;
}

// Lines or lattice circles over the rectangle from `from` to (x1, y1). Each
// product comes before its division and the division truncates toward zero:
// recorded lectures hold grids placed exactly so, and the renderer and the
// movie must meet the same lines.
void appendGrid(Board& board, Event& working, BoardPoint from, int x1, int y1, int columns, int rows,
                int latticeRadius)
{
    const int x0 = from.x;
    const int y0 = from.y;
    if (latticeRadius == -1) {
        for (int i = 0; i <= columns; ++i) {
            const int xi = (x1 - x0) * i / columns + x0;
            put(board, working, xi, y0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
            put(board, working, xi, y0, EVENTKIND_ANCHOR, EVENTPHASE_UP);
            put(board, working, xi, y1, EVENTKIND_LINE, EVENTPHASE_DOWN);
            put(board, working, xi, y1, EVENTKIND_LINE, EVENTPHASE_UP);
        }
        for (int j = 0; j <= rows; ++j) {
            const int yj = (y1 - y0) * j / rows + y0;
            put(board, working, x0, yj, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
            put(board, working, x0, yj, EVENTKIND_ANCHOR, EVENTPHASE_UP);
            put(board, working, x1, yj, EVENTKIND_LINE, EVENTPHASE_DOWN);
            if (j != rows)
                put(board, working, x1, yj, EVENTKIND_LINE, EVENTPHASE_UP);
        }
        return;
    }
    // Lattice circles are thin whatever the circle tool is set to.
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const int cx = (x1 - x0) * (2 * i + 1) / (2 * columns) + x0;
            const int cy = (y1 - y0) * (2 * j + 1) / (2 * rows) + y0;
            put(board, working, cx + latticeRadius, cy, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
            put(board, working, cx, cy, EVENTKIND_CIRCLE, EVENTPHASE_DOWN);
            if (i != columns - 1 || j != rows - 1)
                put(board, working, cx, cy, EVENTKIND_CIRCLE, EVENTPHASE_UP);
        }
    }
}

// Barbs for the segment from S = (m, o) to the end point just appended, which
// is still the working record. The final anchor at the end point is where
// the next segment of a series starts from.
void appendArrowheads(Board& board, Event& working, int m, int o, bool atStartToo)
{
    const int t = working.x;
    const int u = working.y;
    const int k = working.kind;
    put(board, working, t, u, k, EVENTPHASE_UP);

    const double dx = static_cast<double>(m) - t;
    const double dy = static_cast<double>(o) - u;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double ex = dx / len;
    const double ey = dy / len;
    const double a = kArrowLength;
    const double w = kArrowHalfWidth;

    if (atStartToo) {
        const int p1x = truncated(m - a * ex - w * ey);
        const int p1y = truncated(o - a * ey + w * ex);
        const int p2x = truncated(m - a * ex + w * ey);
        const int p2y = truncated(o - a * ey - w * ex);
        put(board, working, p1x, p1y, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
        put(board, working, p1x, p1y, k, EVENTPHASE_UP);
        put(board, working, m, o, k, EVENTPHASE_DOWN);
        put(board, working, m, o, k, EVENTPHASE_UP);
        put(board, working, p2x, p2y, k, EVENTPHASE_DOWN);
        put(board, working, p2x, p2y, k, EVENTPHASE_UP);
        put(board, working, t, u, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
        put(board, working, t, u, k, EVENTPHASE_UP);
    }

    const int q1x = truncated(t + a * ex - w * ey);
    const int q1y = truncated(u + a * ey + w * ex);
    const int q2x = truncated(t + a * ex + w * ey);
    const int q2y = truncated(u + a * ey - w * ex);
    put(board, working, q1x, q1y, k, EVENTPHASE_DOWN);
    put(board, working, q1x, q1y, k, EVENTPHASE_UP);
    put(board, working, t, u, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
    put(board, working, t, u, EVENTKIND_ANCHOR, EVENTPHASE_UP);
    put(board, working, q2x, q2y, k, EVENTPHASE_DOWN);
    put(board, working, q2x, q2y, k, EVENTPHASE_UP);
    put(board, working, t, u, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
}

}  // namespace

bool CScribbleDoc::canEdit(int board) const
{
    if (board < 0 || board >= boardCount)
        return false;
    if (transportState == DOCSTATE_RECORD)
        return true;
    // Stopped at the end only: Events are appended, never inserted.
    return transportState == DOCSTATE_STOP
           && audio->boardChunkCount() == boardPosition[static_cast<std::size_t>(board)];
}

bool CScribbleDoc::shapePending(int board) const
{
    if (!canEdit(board))
        return false;
    switch (mode) {
    case EVENTKIND_LINE:
    case EVENTKIND_THICKLINE:
        return seriesIdle == 0;
    case EVENTKIND_CIRCLE:
        return circleIdle == 0;
    case EVENTKIND_GRID:
    case EVENTKIND_ERASE:
    case EVENTKIND_IMAGE:
        return cornerIdle == 0;
    default:
        return false;
    }
}

bool CScribbleDoc::recordPoint(int board, int phase, int x, int y, int kindOverride, int* firstOut,
                               int* lastOut)
{
    if (board < 0 || board >= boardCount)
        return false;
    const JournalHook journalHook(journal, board);
    Board& events = boards[static_cast<std::size_t>(board)];
    const bool down = phase == EVENTPHASE_DOWN;

    // Every record of one call shares the call's frame and colour.
    Event working;
    working.phase = phase;
    working.kind = kindOverride != -1 ? kindOverride : mode;
    working.frame = audio->boardChunkCount();
    working.color = color;
    int prev = -1;

    if (working.kind == EVENTKIND_CIRCLE && down && circleIdle == 1 && fixedRadius == -1) {
        circleIdle = 0;
        circleCentre = {x, y};
        return false;
    }

    double radius = 2.0 * fixedRadius;
    if (working.kind == EVENTKIND_CIRCLE && down && circleIdle == 0) {
        const double dx = static_cast<double>(x) - circleCentre.x;
        const double dy = static_cast<double>(y) - circleCentre.y;
        radius = std::sqrt(dx * dx + dy * dy);
        x = circleCentre.x;
        y = circleCentre.y;
    }

    if (working.kind == EVENTKIND_CIRCLE && down) {
        // The renderer takes the radius from the anchor just before the centre.
        put(events, working, truncated(x + radius), y, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
        circleIdle = 1;
        working.kind = circleThick == 1 ? EVENTKIND_THICKCIRCLE : EVENTKIND_CIRCLE;
    } else if (isCornerKind(working.kind) && cornerIdle == 1 && down) {
        cornerIdle = 0;
        firstCorner = {x, y};
        return false;
    } else if (working.kind == EVENTKIND_ERASE && down) {
        put(events, working, firstCorner.x, firstCorner.y, EVENTKIND_ANCHOR, EVENTPHASE_DOWN);
        cornerIdle = 1;
        working.kind = EVENTKIND_ERASE;
    } else if (working.kind == EVENTKIND_GRID && down) {
        if (firstOut)
            *firstOut = events.count();
        cornerIdle = 1;
        appendGrid(events, working, firstCorner, x, y, gridColumns, gridRows, latticeRadius);
        if (lastOut)
            *lastOut = events.count() - 1;
        return true;
    } else if (isLineKind(working.kind) && down) {
        if (seriesIdle == 1) {
            seriesIdle = 0;
            working.kind = EVENTKIND_LINESTART;
            segmentCount = 0;
        } else {
            segmentCount += 1;
            if (series == 0)
                seriesIdle = 1;
            if (alignment != 0 || arrowheads != 0) {
                prev = lastIndexOf(events, [](const Event& e) { return e.phase == EVENTPHASE_DOWN; });
                if (prev >= 0 && alignment != 0) {
                    if (alignment == 1)
                        x = events[prev].x;
                    else if (alignment == 2)
                        y = events[prev].y;
                    if (series == 1)
                        alignment = 3 - alignment;
                }
            }
        }
    }

    working.x = x;
    working.y = y;

    if (working.kind == EVENTKIND_IMAGE) {
        if (phase == EVENTPHASE_DOWN) {
            if (x < firstCorner.x)
                std::swap(x, firstCorner.x);
            if (y < firstCorner.y)
                std::swap(y, firstCorner.y);
            working.setImage(std::move(pendingImage));
            pendingImage.reset();
            working.width = x - firstCorner.x;
            working.height = y - firstCorner.y;
            working.x = firstCorner.x;
            working.y = firstCorner.y;
            cornerIdle = 1;
        } else if (phase == EVENTPHASE_DRAG) {
            return false;
        } else if (phase == EVENTPHASE_UP) {
            if (!pendingImage)
                mode = modeBeforeImage;
            return false;
        }
    }

    const int index = events.append(working);
    // The board's copy is now the picture's only owner.
    working.releaseImage();
    if (firstOut && lastOut) {
        *firstOut = index;
        *lastOut = index;
    }

    if (isLineKind(working.kind) && down && prev >= 0 && arrowheads != 0) {
        const int m = events[prev].x;
        const int o = events[prev].y;
        // A zero-length segment has no direction to put barbs on.
        if (m != working.x || o != working.y) {
            appendArrowheads(events, working, m, o, arrowheads == 2);
            if (lastOut)
                *lastOut = events.count() - 1;
        }
    }

    host_.setModified(true);
    return true;
}

bool CScribbleDoc::finishPendingShape(int board, int* firstOut, int* lastOut)
{
    bool closing = false;
    if (seriesIdle == 0 && canEdit(board)) {
        if (series == 1 && closed == 1 && segmentCount > 0) {
            const Board& events = boards[static_cast<std::size_t>(board)];
            const int s = lastIndexOf(events, [](const Event& e) { return e.kind == EVENTKIND_LINESTART; });
            if (s >= 0) {
                const int sx = events[s].x;
                const int sy = events[s].y;
                int first = -1;
                int last = -1;
                if (recordPoint(board, EVENTPHASE_DOWN, sx, sy, -1, &first, &last)
                    && recordPoint(board, EVENTPHASE_UP, sx, sy, -1, nullptr, nullptr)) {
                    closing = true;
                    if (firstOut)
                        *firstOut = first;
                    if (lastOut)
                        *lastOut = last;
                }
            }
        }
        // A lone start point is no action of its own: it gets no marker.
        if (segmentCount > 0)
            recordPoint(board, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK, nullptr, nullptr);
        seriesIdle = 1;
        alignment = alignmentChosen;
    }
    if (circleIdle == 0 && canEdit(board))
        circleIdle = 1;
    if (cornerIdle == 0 && canEdit(board))
        cornerIdle = 1;
    return closing;
}

bool CScribbleDoc::undoInCurrentFrame(int board)
{
    if (transportState != DOCSTATE_STOP || !canEdit(board))
        return false;
    const JournalHook journalHook(journal, board);
    Board& events = boards[static_cast<std::size_t>(board)];
    const int p = boardPosition[static_cast<std::size_t>(board)];
    int e = events.count() - 1;
    if (e >= 0 && events[e].kind == EVENTKIND_ENDMARK && events[e].frame == p) {
        events.removeRun(e, 1);
        e -= 1;
    }
    for (; e >= 0 && events[e].frame == p; --e) {
        if (events[e].kind == EVENTKIND_ENDMARK) {
            events.removeRun(e + 1, events.count() - (e + 1));
            host_.setModified(true);
            return true;
        }
    }
    // No earlier action ended in this frame: the whole frame goes.
    killFromCurrentFrame(board);
    return false;
}

void CScribbleDoc::killFromCurrentFrame(int board)
{
    if (transportState != DOCSTATE_STOP || board < 0 || board >= boardCount)
        return;
    const JournalHook journalHook(journal, board);
    const int p = boardPosition[static_cast<std::size_t>(board)];
    const int soundBefore = audio->boardChunkCount();
    audio->truncate(p);
    Board& events = boards[static_cast<std::size_t>(board)];
    const auto cut = std::find_if(events.begin(), events.end(), [p](const Event& e) { return e.frame >= p; });
    const int from = static_cast<int>(cut - events.begin());
    const int removed = events.count() - from;
    events.removeRun(from, removed);
    // A correction is work too: closing must offer to save it.
    if (removed > 0 || audio->boardChunkCount() != soundBefore)
        host_.setModified(true);
}

}  // namespace mirvane
