#include "model/eventpairs.h"

#include "model/board.h"
#include "model/wrap32.h"

namespace mirvane {

namespace {

// The nearest Event before i with a placed point, or also a dragged one.
int nearestEarlier(const Board& board, int i, bool dragToo)
{
    for (int j = i - 1; j >= 0; --j) {
        const int phase = board[j].phase;
        if (phase == EVENTPHASE_DOWN || (dragToo && phase == EVENTPHASE_DRAG))
            return j;
    }
    return -1;
}

}  // namespace

bool isThick(int kind)
{
    return kind == EVENTKIND_THICKPEN || kind == EVENTKIND_THICKLINE || kind == EVENTKIND_THICKCIRCLE;
}

int partnerOf(const Board& board, int i)
{
    if (i < 0 || i >= board.count())
        return -1;
    const Event& e = board[i];
    if (e.phase == EVENTPHASE_DRAG)
        return e.kind == EVENTKIND_PEN || e.kind == EVENTKIND_THICKPEN ? nearestEarlier(board, i, true) : -1;
    if (e.phase != EVENTPHASE_DOWN)
        return -1;
    switch (e.kind) {
    case EVENTKIND_LINE:
    case EVENTKIND_THICKLINE:
    case EVENTKIND_ERASE:
        return nearestEarlier(board, i, false);
    case EVENTKIND_CIRCLE:
    case EVENTKIND_THICKCIRCLE:
        // The radius point is recorded just before its centre.
        return i - 1;
    default:
        return -1;
    }
}

std::int64_t exactCircleRadius(const Event& radiusPoint, const Event& centre)
{
    return std::int64_t{radiusPoint.x} - centre.x;
}

std::int32_t circleRadius(const Event& radiusPoint, const Event& centre)
{
    return wrap32(exactCircleRadius(radiusPoint, centre));
}

}  // namespace mirvane
