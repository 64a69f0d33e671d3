/*
 * Turns a board's stored Events into canvas calls, once for the main area and, while the overview
 * is on, a second time scaled into its quarter. Callers set the display settings, clear, pick a
 * range of Events with framesSpan and pass it to drawEvents. drawEvent then sorts by kind and
 * phase, looks up the earlier point where a shape needs two, and hands over to the drawing
 * helpers. Pointer gestures reach the observer instead of the canvas. Events must be drawn in
 * board order, since erases and pictures paint over what is already there.
 */
#include "render/boardpainter.h"

#include "model/eventpairs.h"
#include "render/canvas.h"

#include <algorithm>

namespace mirvane {

namespace {

// Far beyond any client area: the fill covers the surface whatever its size.
constexpr int CLEAR_EXTENT = 32000;
// The thin black pen, which outlines and crosses a picture that cannot be shown.
constexpr std::size_t MISSING_PICTURE_PEN = 1;

}  // namespace

BoardPainter::BoardPainter(Canvas& canvas, BoardPens pens, PaintObserver* observer)
    : canvas_(canvas), pens_(pens), observer_(observer)
{
}

// Needed before the first drawing: until then the client size is QSize's default, which is
// invalid, and the mappings divide the board over it. The settings are copied, so a later change
// to the caller's object takes another call.
void BoardPainter::setSettings(const DisplaySettings& settings)
{
    settings_ = settings;
    canvas_.setAntialiasing(settings.smooth);
}

const Pen& BoardPainter::pen(int widthClass, int color) const
{
    // Colours run within a width class: class 2 with colour 3 is pen 23. There is no range check
    // here; drawEvent has already turned away colours outside the palette.
    return pens_.solid[static_cast<std::size_t>(widthClass * PALETTE_SIZE + color)];
}

void BoardPainter::cover()
{
    if (observer_)
        observer_->beforeCovering();
}

void BoardPainter::clear()
{
    // The fill comes first because it would wipe out the overview frame.
    canvas_.fillWhite(0, 0, CLEAR_EXTENT, CLEAR_EXTENT);
    drawSubWindowFrame();
}

void BoardPainter::drawEvents(const Board& board, int first, int end)
{
    for (int i = first; i < end; ++i)
        drawEvent(board, i);
}

// The order of the tests matters. Pointer presses and drags are dealt with before the colour test,
// so their colour plays no part, while pictures and erases must pass it although they draw with no
// pen of that colour.
void BoardPainter::drawEvent(const Board& board, int i)
{
    if (i < 0 || i >= board.count())
        return;
    const Event& e = board[i];

    if (e.kind == EVENTKIND_POINTER) {
        if (e.phase == EVENTPHASE_DOWN || e.phase == EVENTPHASE_DRAG) {
            const ClientPoint p = settings_.mainPoint(e.x, e.y);
            if (observer_ && settings_.inClient(p))
                observer_->pointerAt(p);
            return;
        }
        // A release goes on to the tests below, where its phase, neither drag nor press, ends the
        // call without drawing.
        if (e.phase == EVENTPHASE_UP && observer_)
            observer_->pointerReleased();
    }
    // A colour outside the palette names no pen: such an Event draws nothing.
    if (e.color < 0 || e.color >= PALETTE_SIZE)
        return;

    if (e.phase == EVENTPHASE_DRAG) {
        if (e.kind != EVENTKIND_PEN && e.kind != EVENTKIND_THICKPEN)
            return;
        const int j = partnerOf(board, i);
        if (j < 0)
            return;
        // A stroke goes over the preview lines: they stay until the next tick redraws them.
        const int main = isThick(e.kind) ? 2 : 1;
        // The overview's copy is one width class thinner: a thick stroke of colour 3 takes pen 23
        // in the main area and pen 13 in the overview, a thin one pens 13 and 3.
        drawSegment(board[j], e, pen(main, e.color), pen(main - 1, e.color));
        return;
    }
    // Everything left is drawn on a press alone; releases and end markers add nothing to the
    // picture.
    if (e.phase != EVENTPHASE_DOWN)
        return;

    switch (e.kind) {
    case EVENTKIND_IMAGE:
        drawPicture(e);
        break;
    case EVENTKIND_ERASE:
        drawErase(board, i);
        break;
    case EVENTKIND_CIRCLE:
    case EVENTKIND_THICKCIRCLE:
        drawCircle(board, i, pen(isThick(e.kind) ? 2 : 1, e.color));
        break;
    case EVENTKIND_LINE:
    case EVENTKIND_THICKLINE: {
        const int j = partnerOf(board, i);
        if (j < 0)
            return;
        // Told only once a partner is found: a first click, with no earlier point to join, leaves
        // the preview lines alone.
        cover();
        const int main = isThick(e.kind) ? 2 : 1;
        drawSegment(board[j], e, pen(main, e.color), pen(main - 1, e.color));
        break;
    }
    default:
        break;
    }
}

void BoardPainter::drawSegment(const Event& from, const Event& to, const Pen& main, const Pen& sub)
{
    const ClientPoint a = settings_.mainPoint(from.x, from.y);
    const ClientPoint b = settings_.mainPoint(to.x, to.y);
    canvas_.line(main, a.x, a.y, b.x, b.y);
    if (settings_.subWindow) {
        const ClientPoint sa = settings_.subPoint(from.x, from.y);
        const ClientPoint sb = settings_.subPoint(to.x, to.y);
        canvas_.line(sub, sa.x, sa.y, sb.x, sb.y);
    }
}

// The circle is centred on Event i; its partner serves only to give the radius. Unlike segments,
// both views use the same pen.
void BoardPainter::drawCircle(const Board& board, int i, const Pen& pen)
{
    const int j = partnerOf(board, i);
    if (j < 0)
        return;
    cover();
    const Event& e = board[i];
    const std::int32_t r = circleRadius(board[j], e);
    const ClientPoint tl = settings_.mainPoint(sub32(e.x, r), sub32(e.y, r));
    const ClientPoint br = settings_.mainPoint(add32(e.x, r), add32(e.y, r));
    canvas_.ellipse(pen, tl.x, tl.y, br.x, br.y);
    if (settings_.subWindow) {
        const ClientPoint stl = settings_.subPoint(sub32(e.x, r), sub32(e.y, r));
        const ClientPoint sbr = settings_.subPoint(add32(e.x, r), add32(e.y, r));
        // The canvas leaves out the box's right and bottom edges. One pixel more on each keeps a
        // box of at least one pixel when a tiny circle's corners fall on the same overview pixel.
        canvas_.ellipse(pen, stl.x, stl.y, add32(sbr.x, 1), add32(sbr.y, 1));
    }
}

void BoardPainter::drawPictureFrame(ClientPoint at, ClientPoint size)
{
    const Pen& pen = pens_.solid[MISSING_PICTURE_PEN];
    // The last pixel inside the rectangle, not the first beyond it: 5 pixels wide from x = 10 ends
    // at 14.
    const std::int32_t right = add32(at.x, sub32(size.x, 1));
    const std::int32_t bottom = add32(at.y, sub32(size.y, 1));
    canvas_.fillWhite(at.x, at.y, size.x, size.y);
    canvas_.line(pen, at.x, at.y, right, at.y);
    canvas_.line(pen, right, at.y, right, bottom);
    canvas_.line(pen, right, bottom, at.x, bottom);
    canvas_.line(pen, at.x, bottom, at.x, at.y);
    canvas_.line(pen, at.x, at.y, right, bottom);
    canvas_.line(pen, at.x, bottom, right, at.y);
}

void BoardPainter::drawPicture(const Event& e)
{
    const std::shared_ptr<QImage> picture = e.image.get();
    // A picture we could not decode still holds its place: the lecturer sees
    // that something is there, and the file keeps it.
    const bool shown = picture && !picture->isNull();
    cover();
    const auto place = [&](ClientPoint at, ClientPoint size) {
        if (shown)
            canvas_.stretchImage(*picture, at.x, at.y, size.x, size.y);
        else
            drawPictureFrame(at, size);
    };
    place(settings_.mainPoint(e.x, e.y), settings_.mainLength(e.width, e.height));
    if (settings_.subWindow) {
        place(settings_.subPoint(e.x, e.y), settings_.subLength(e.width, e.height));
        // The main picture may reach into the overview's quarter and the small copy may cover its
        // edges, so the dashed lines are drawn again on top.
        drawSubWindowFrame();
    }
}

void BoardPainter::drawErase(const Board& board, int i)
{
    const int j = partnerOf(board, i);
    if (j < 0)
        return;
    cover();
    const Event& a = board[j];
    const Event& b = board[i];
    // The two corners may come in either order: (30, 10) and (10, 40) give left 10, top 10 and a
    // size of 20 by 30 board units.
    const std::int32_t left = std::min(a.x, b.x);
    const std::int32_t right = std::max(a.x, b.x);
    const std::int32_t top = std::min(a.y, b.y);
    const std::int32_t bottom = std::max(a.y, b.y);
    const ClientPoint at = settings_.mainPoint(left, top);
    const ClientPoint size = settings_.mainLength(sub32(right, left), sub32(bottom, top));
    canvas_.fillWhite(at.x, at.y, size.x, size.y);
    if (settings_.subWindow) {
        const ClientPoint sat = settings_.subPoint(left, top);
        const ClientPoint ssize = settings_.subLength(sub32(right, left), sub32(bottom, top));
        canvas_.fillWhite(sat.x, sat.y, ssize.x, ssize.y);
    }
    // Called without a test, since it returns by itself while the overview is off.
    drawSubWindowFrame();
}

void BoardPainter::drawSubWindowFrame()
{
    if (!settings_.subWindow)
        return;
    const int w = settings_.width();
    const int h = settings_.height();
    const Pen& dashed = pens_.dashed;
    // The same three quarters that subWindowPoint adds, so the two must change together: an 800 x
    // 600 client puts the corner at (600, 450). The client's own right and bottom edges close the
    // frame.
    const int qx = w * 3 / 4;
    const int qy = h * 3 / 4;
    canvas_.line(dashed, w, qy, qx, qy);
    canvas_.line(dashed, qx, qy, qx, h);
    if (!settings_.zoom)
        return;
    const int ox = settings_.originX;
    const int oy = settings_.originY;
    const ClientPoint tl = settings_.subPoint(ox, oy);
    // With zoom on, one board unit is one pixel, so the client's size added to the origin gives
    // the far corner of the visible part in board units.
    const ClientPoint br = settings_.subPoint(add32(ox, w), add32(oy, h));
    canvas_.line(dashed, tl.x, tl.y, tl.x, br.y);
    canvas_.line(dashed, tl.x, br.y, br.x, br.y);
    canvas_.line(dashed, br.x, br.y, br.x, tl.y);
    canvas_.line(dashed, br.x, tl.y, tl.x, tl.y);
}

// On frames 0, 0, 3, 3, 5 the range 3 to 4 gives {2, 4}: the search hits index 2, the step back
// stops at frame 0, and the end stops at frame 5.
BoardPainter::Span BoardPainter::framesSpan(const Board& board, int from, int to)
{
    if (from == 0 && to == -1)
        to = 0;
    if (to < from)
        return {};
    // Frames never decrease along the board: find any Event of the range, then its first.
    int first = -1;
    int low = 0;
    // An empty board makes this -1, so the loop never runs and the span is empty.
    int high = board.count() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        const int frame = board[mid].frame;
        if (to < frame) {
            high = mid - 1;
        } else if (frame < from) {
            low = mid + 1;
        } else {
            // Only the lower limit needs testing: Events before one in range cannot lie past its
            // end.
            while (mid >= 1 && board[mid - 1].frame >= from)
                --mid;
            first = mid;
            break;
        }
    }
    // No Event falls in the range, as for frames 1 to 2 on a board that goes from frame 0 to 3.
    if (first < 0)
        return {};
    int end = first;
    while (end < board.count() && board[end].frame <= to)
        ++end;
    return {first, end};
}

}  // namespace mirvane
