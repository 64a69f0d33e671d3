#include "view/strokefinder.h"

#include "model/eventpairs.h"
#include "model/scribbledoc.h"
#include "view/boardrenderer.h"
#include "view/clientarea.h"
#include "view/displaystate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace mirvane {

namespace {

double segmentDistance(ClientPoint a, ClientPoint b, double px, double py)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Distance to the outline of the ellipse in the box, measured along its smaller radius.
double outlineDistance(ClientPoint topLeft, ClientPoint bottomRight, double px, double py)
{
    const double rx = std::abs(double(bottomRight.x) - topLeft.x) / 2;
    const double ry = std::abs(double(bottomRight.y) - topLeft.y) / 2;
    const double cx = (double(topLeft.x) + bottomRight.x) / 2;
    const double cy = (double(topLeft.y) + bottomRight.y) / 2;
    if (rx < 1 || ry < 1)
        return std::hypot(px - cx, py - cy);
    const double u = (px - cx) / rx;
    const double v = (py - cy) / ry;
    return std::abs(std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
}

double boxDistance(ClientPoint at, ClientPoint size, double px, double py)
{
    const double left = std::min(double(at.x), double(at.x) + size.x);
    const double right = std::max(double(at.x), double(at.x) + size.x);
    const double top = std::min(double(at.y), double(at.y) + size.y);
    const double bottom = std::max(double(at.y), double(at.y) + size.y);
    const double dx = std::max({left - px, 0.0, px - right});
    const double dy = std::max({top - py, 0.0, py - bottom});
    return std::hypot(dx, dy);
}

}  // namespace

StrokeSpan strokeSpan(const Board& board, int i)
{
    StrokeSpan span{i, i};
    // A line end or circle starts at the Event it joins; a stroke point at its press.
    if (board[i].phase == EVENTPHASE_DOWN) {
        if (const int j = partnerOf(board, i); j >= 0)
            span.first = j;
    } else {
        while (span.first > 0 && board[span.first].phase != EVENTPHASE_DOWN)
            --span.first;
    }
    // Up to the release, or to the next press where a release is missing.
    for (int k = i + 1; k < board.count() && board[k].phase != EVENTPHASE_DOWN; ++k) {
        span.last = k;
        if (board[k].phase == EVENTPHASE_UP)
            break;
    }
    return span;
}

int strokeAt(const BoardRenderer& renderer, int end, int px, int py, int reach)
{
    const CScribbleDoc& doc = renderer.document();
    const Board& board = doc.boards[static_cast<std::size_t>(renderer.boardIndex)];
    const QSize client = renderer.clientArea().clientSize();
    end = std::min(end, board.count());
    int found = -1;
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i < end; ++i) {
        const Event& e = board[i];
        const int j = partnerOf(board, i);
        std::optional<double> distance;
        const double halfPen = doc.pens[static_cast<std::size_t>((isThick(e.kind) ? 2 : 1) * PALETTE_SIZE)].width / 2.0;
        if (e.phase == EVENTPHASE_DRAG && (e.kind == EVENTKIND_PEN || e.kind == EVENTKIND_THICKPEN) && j >= 0) {
            const Event& from = board[j];
            distance = segmentDistance(renderer.mainPoint(from.x, from.y), renderer.mainPoint(e.x, e.y), px, py) -
                       halfPen;
        } else if (e.phase == EVENTPHASE_DOWN) {
            switch (e.kind) {
            case EVENTKIND_LINE:
            case EVENTKIND_THICKLINE:
                if (j >= 0) {
                    const Event& from = board[j];
                    distance =
                        segmentDistance(renderer.mainPoint(from.x, from.y), renderer.mainPoint(e.x, e.y), px, py) -
                        halfPen;
                }
                break;
            case EVENTKIND_CIRCLE:
            case EVENTKIND_THICKCIRCLE:
                if (j >= 0) {
                    const std::int32_t r = circleRadius(board[j], e);
                    distance = outlineDistance(renderer.mainPoint(sub32(e.x, r), sub32(e.y, r)),
                                               renderer.mainPoint(add32(e.x, r), add32(e.y, r)), px, py) -
                               halfPen;
                }
                break;
            case EVENTKIND_IMAGE:
                distance = boxDistance(renderer.mainPoint(e.x, e.y),
                                       mainLength(e.width, e.height, client.width(), client.height(), display::zoomOn),
                                       px, py);
                break;
            default:
                break;
            }
        }
        if (distance) {
            const double d = std::max(*distance, 0.0);
            if (d <= reach && d <= nearest) {
                nearest = d;
                found = i;
            }
        }
    }
    return found;
}

}  // namespace mirvane
