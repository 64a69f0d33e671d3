// Tools, colours and their dialogs; the mouse turned into Events; the
// inverted preview of a shape waiting for its next click.

#include "view/scribbleview.h"

#include "model/scribbledoc.h"
#include "view/displaystate.h"
#include "view/viewhost.h"

#include <cmath>
#include <cstdint>

namespace mirvane {

// The mode is stored before a dialog opens because the line dialog may replace it: choosing
// EVENTKIND_LINE with width 1 ends as EVENTKIND_THICKLINE. For the eraser, setting cornerIdle
// drops a first corner still waiting, so refreshPreview stops drawing its rectangle.
void CScribbleView::chooseTool(int mode)
{
    if (!doc_.canEdit(renderer_.boardIndex))
        return;
    doc_.mode = mode;
    switch (mode) {
    case EVENTKIND_LINE:
        applyLineSegmentDialog();
        break;
    case EVENTKIND_CIRCLE:
        applyCircleDialog();
        break;
    case EVENTKIND_GRID:
        applyGridDialog();
        break;
    case EVENTKIND_ERASE:
        doc_.cornerIdle = 1;
        break;
    default:
        break;
    }
}

void CScribbleView::chooseColor(int color)
{
    if (doc_.canEdit(renderer_.boardIndex))
        doc_.color = color;
}

// Whether the dialog ended with OK or Cancel, what it hands back is the choice.
void CScribbleView::applyLineSegmentDialog()
{
    const LineSegmentOptions o = host_.lineSegmentDialog(tooloptions::lastLineSegment).values;
    tooloptions::lastLineSegment = o;
    doc_.seriesIdle = 1;
    // The width picks the Event kind here, overriding the mode chooseTool has just set.
    doc_.mode = o.width == 1 ? EVENTKIND_THICKLINE : EVENTKIND_LINE;
    // Type 0 draws without a series, 1 an open series, 2 a closed one; closed keeps its old value
    // for type 0.
    if (o.type == 0) {
        doc_.series = 0;
    } else if (o.type == 1) {
        doc_.series = 1;
        doc_.closed = 0;
    } else if (o.type == 2) {
        doc_.series = 1;
        doc_.closed = 1;
    }
    doc_.alignment = o.alignment;
    doc_.alignmentChosen = o.alignment;
    doc_.arrowheads = o.arrowheads;
}

void CScribbleView::applyCircleDialog()
{
    const CircleOptions o = host_.circleDialog(tooloptions::lastCircle).values;
    tooloptions::lastCircle = o;
    doc_.circleIdle = 1;
    // -1 means no fixed radius; the dialog's number counts only in radius mode 1.
    doc_.fixedRadius = o.radiusMode == 1 ? o.fixedRadius : -1;
    doc_.circleThick = o.width;
}

void CScribbleView::applyGridDialog()
{
    const GridOptions o = host_.gridDialog(tooloptions::lastGrid).values;
    tooloptions::lastGrid = o;
    doc_.gridRows = o.verticalCells;
    doc_.gridColumns = o.horizontalCells;
    // As with the circle's radius, -1 switches the lattice radius off for every type but 1.
    doc_.latticeRadius = o.type == 1 ? o.latticeRadius : -1;
    doc_.cornerIdle = 1;
}

// Draws just the Events recordPoint reports as added, from first to last. A caller that doesn't
// need the outcome leaves appended null.
void CScribbleView::recordAndDraw(int phase, int x, int y, bool* appended)
{
    int first = -1;
    int last = -1;
    const bool added = doc_.recordPoint(renderer_.boardIndex, phase, x, y, -1, &first, &last);
    if (added)
        drawRange(first, last);
    if (appended)
        *appended = added;
}

void CScribbleView::mousePress(int px, int py)
{
    // Captured even when the board can't be edited, since mouseRelease lets go of the mouse before
    // it checks that.
    host_.captureMouse();
    captured_ = true;
    if (!doc_.canEdit(renderer_.boardIndex))
        return;
    // Without a client area there is nothing to convert against: the press is dropped.
    const std::optional<BoardPoint> at = renderer_.boardPoint(px, py);
    if (!at)
        return;
    bool appended = false;
    recordAndDraw(EVENTPHASE_DOWN, at->x, at->y, &appended);
    // A DRAG at the same spot follows an accepted DOWN, so a click without movement still has one.
    // A refused DOWN gets none.
    if (appended)
        recordAndDraw(EVENTPHASE_DRAG, at->x, at->y);
}

void CScribbleView::mouseDoubleClick(int px, int py)
{
    // The second press of a quick pair comes as a double click; without this, that click would be
    // lost to the shape being placed.
    mousePress(px, py);
}

void CScribbleView::mouseMove(int px, int py)
{
    if (!captured_ || !doc_.canEdit(renderer_.boardIndex))
        return;
    // Only these tools record the path between press and release. For the others, refreshPreview
    // follows the cursor instead.
    if (doc_.mode != EVENTKIND_PEN && doc_.mode != EVENTKIND_THICKPEN && doc_.mode != EVENTKIND_POINTER)
        return;
    if (const std::optional<BoardPoint> at = renderer_.boardPoint(px, py))
        recordAndDraw(EVENTPHASE_DRAG, at->x, at->y);
}

void CScribbleView::mouseRelease(int px, int py)
{
    // Released before any early return, or the window would keep the mouse after a release that
    // records nothing.
    host_.releaseMouse();
    captured_ = false;
    const int b = renderer_.boardIndex;
    if (!doc_.canEdit(b))
        return;
    const std::optional<BoardPoint> at = renderer_.boardPoint(px, py);
    if (!at)
        return;
    // The UP goes in before shapePending is asked, because the answer must include it. While a
    // shape still waits for a click no end marker is written, so its clicks stay in one action.
    recordAndDraw(EVENTPHASE_UP, at->x, at->y);
    // The marker closes the action, the unit that Undo takes back.
    if (!doc_.shapePending(b))
        doc_.recordPoint(b, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
}

void CScribbleView::leavePendingShape()
{
    // The inverted lines go first, so that the finished shape is drawn on a board without them.
    if (renderer_.holdsRubberBand())
        renderer_.eraseRubberBand();
    const int b = renderer_.boardIndex;
    // A shape of another tool has no preview and no click can reach it:
    // choosing its tool again resets it.
    if (!doc_.shapePending(b))
        return;
    int first = -1;
    int last = -1;
    if (doc_.finishPendingShape(b, &first, &last))
        drawRange(first, last);
}

// Run by every tick. A branch with a waiting shape erases the old preview and adds new lines from
// the anchor to the cursor, all in client coordinates.
void CScribbleView::refreshPreview()
{
    const int b = renderer_.boardIndex;
    const bool editable = doc_.canEdit(b);
    const int mode = doc_.mode;
    const QPoint cursor = host_.cursorPosition();
    const auto restart = [this] {
        if (display::rubberBandCount > 0)
            renderer_.eraseRubberBand();
    };
    const auto line = [this](int x1, int y1, int x2, int y2) { renderer_.addRubberBandLine(x1, y1, x2, y2); };

    if ((mode == EVENTKIND_LINE || mode == EVENTKIND_THICKLINE) && doc_.seriesIdle == 0 && editable) {
        const Board& board = doc_.boards[static_cast<std::size_t>(b)];
        // The anchor is the latest DOWN: with DOWN, DRAG, UP at the end, the search steps back
        // over two Events.
        int from = board.count() - 1;
        while (from >= 0 && board[from].phase != EVENTPHASE_DOWN)
            --from;
        if (from < 0)
            return;
        const ClientPoint s = renderer_.mainPoint(board[from].x, board[from].y);
        ClientPoint c{cursor.x(), cursor.y()};
        // Alignment 1 keeps the line vertical, 2 horizontal.
        if (doc_.alignment == 1)
            c.x = s.x;
        else if (doc_.alignment == 2)
            c.y = s.y;
        restart();
        line(s.x, s.y, c.x, c.y);
        return;
    }

    if (mode == EVENTKIND_CIRCLE && editable && doc_.circleIdle == 0) {
        const ClientPoint m = renderer_.mainPoint(doc_.circleCentre.x, doc_.circleCentre.y);
        // 64 bits, because a distance of 50000 squared is already 2500000000, more than a 32-bit
        // int holds.
        const std::int64_t dx = std::int64_t{cursor.x()} - m.x;
        const std::int64_t dy = std::int64_t{cursor.y()} - m.y;
        const int r = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        // The octagon's slanted corners lie at 45 degrees, where both offsets are about 0.707 of
        // the radius: r = 100 gives o = 70.
        const int o = static_cast<int>(r * 0.707);
        const ClientPoint octagon[] = {{m.x + r, m.y}, {m.x + o, m.y + o}, {m.x, m.y + r}, {m.x - o, m.y + o},
                                       {m.x - r, m.y}, {m.x - o, m.y - o}, {m.x, m.y - r}, {m.x + o, m.y - o}};
        restart();
        for (int k = 0; k < 8; ++k) {
            const ClientPoint& from = octagon[k];
            // The remainder closes the ring: corner 7 joins corner 0.
            const ClientPoint& to = octagon[(k + 1) % 8];
            line(from.x, from.y, to.x, to.y);
        }
        return;
    }

    if ((mode == EVENTKIND_GRID || mode == EVENTKIND_ERASE || mode == EVENTKIND_IMAGE) && doc_.cornerIdle == 0
        && editable) {
        const ClientPoint k = renderer_.mainPoint(doc_.firstCorner.x, doc_.firstCorner.y);
        const ClientPoint c{cursor.x(), cursor.y()};
        restart();
        line(k.x, k.y, c.x, k.y);
        line(k.x, k.y, k.x, c.y);
        line(c.x, c.y, c.x, k.y);
        line(c.x, c.y, k.x, c.y);
        // Where the picture's bottom edge would fall at its own proportions.
        const QImage* picture = doc_.pendingImage.get();
        // Needs a width on both sides: a picture width of 0 would divide by zero, and without a
        // horizontal drag there is no height to show.
        if (mode == EVENTKIND_IMAGE && c.x != k.x && picture && picture->width() > 0) {
            // The sign follows the drag. A 400 by 300 picture dragged 200 to the right gives h =
            // 150, dragged to the left -150.
            const double h = static_cast<double>(c.x - k.x) * picture->height() / picture->width();
            // Scaled by the board's own proportions. The double h comes first, so neither step is
            // an integer division.
            const int yb = static_cast<int>(k.y + h * BOARD_HEIGHT / BOARD_WIDTH);
            // Two crossing diagonals mark that edge: their far ends lie at yb, while the rectangle
            // keeps following the cursor.
            line(k.x, k.y, c.x, yb);
            line(c.x, k.y, k.x, yb);
        }
        return;
    }

    // No shape is waiting, so a preview left from an earlier tick is taken away.
    restart();
}

}  // namespace mirvane
