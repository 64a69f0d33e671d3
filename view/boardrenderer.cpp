#include "view/boardrenderer.h"

#include "model/scribbledoc.h"
#include "view/canvas.h"
#include "view/clientarea.h"
#include "view/displaystate.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace mirvane {

namespace {

// Far beyond any client area: the fill covers the window whatever its size.
constexpr int CLEAR_EXTENT = 32000;
// The thin black pen, which outlines and crosses a picture that cannot be shown.
constexpr std::size_t MISSING_PICTURE_PEN = 1;
// Putting a picture back costs about one stroke segment per this many pixels.
constexpr qsizetype RESTORE_PIXELS_PER_COST = 4096;
// Far from the target of a replay, pictures are kept this many times further apart.
constexpr int FAR_SPACING_FACTOR = 2;
// Stretching a picture costs about one stroke segment per this many pixels.
constexpr std::int64_t PICTURE_PIXELS_PER_COST = 1024;

bool isThick(int kind)
{
    return kind == EVENTKIND_THICKPEN || kind == EVENTKIND_THICKLINE || kind == EVENTKIND_THICKCIRCLE;
}

// The empty frame with a cross that stands for a picture that cannot be shown.
void drawPictureFrame(Canvas& canvas, const Pen& pen, ClientPoint at, ClientPoint size)
{
    const std::int32_t right = add32(at.x, sub32(size.x, 1));
    const std::int32_t bottom = add32(at.y, sub32(size.y, 1));
    canvas.fillWhite(at.x, at.y, size.x, size.y);
    canvas.line(pen, at.x, at.y, right, at.y);
    canvas.line(pen, right, at.y, right, bottom);
    canvas.line(pen, right, bottom, at.x, bottom);
    canvas.line(pen, at.x, bottom, at.x, at.y);
    canvas.line(pen, at.x, at.y, right, bottom);
    canvas.line(pen, at.x, bottom, right, at.y);
}

}  // namespace

BoardRenderer* BoardRenderer::rubberBandOwner_ = nullptr;

BoardRenderer::BoardRenderer(CScribbleDoc& doc, Canvas& canvas, ClientArea& client)
    : doc_(doc), canvas_(canvas), client_(client)
{
}

BoardRenderer::~BoardRenderer()
{
    // Its lines go with its canvas.
    if (rubberBandOwner_ == this) {
        rubberBandOwner_ = nullptr;
        display::rubberBandCount = 0;
    }
}

BoardRenderer::Size BoardRenderer::size() const
{
    const QSize s = client_.clientSize();
    return {s.width(), s.height()};
}

ClientPoint BoardRenderer::mainPoint(std::int32_t x, std::int32_t y) const
{
    const Size s = size();
    return mirvane::mainPoint(x, y, s.w, s.h, display::zoomOn, originX, originY);
}

std::optional<BoardPoint> BoardRenderer::boardPoint(int px, int py) const
{
    const Size s = size();
    return boardFromClient(px, py, s.w, s.h, display::zoomOn, originX, originY);
}

int BoardRenderer::nearestEarlier(int i, bool dragToo) const
{
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    for (int j = i - 1; j >= 0; --j) {
        const int phase = board[j].phase;
        if (phase == EVENTPHASE_DOWN || (dragToo && phase == EVENTPHASE_DRAG))
            return j;
    }
    return -1;
}

void BoardRenderer::drawEvent(int i)
{
    drawOne(i);
    noteDrawn(i, i + 1);
}

void BoardRenderer::noteDrawn(int first, int end)
{
    if (shownBoard_ != boardIndex || shownEvents_ < 0) {
        shownEvents_ = -1;
        return;
    }
    // Release points and end markers draw nothing: those recorded since,
    // never drawn, leave the prefix whole.
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    int shown = shownEvents_;
    while (shown < first && shown < board.count()
           && (board[shown].phase == EVENTPHASE_UP || board[shown].phase == EVENTPHASE_NONE))
        ++shown;
    // A later range over a replayed prefix replays the longer prefix when it
    // starts within it and reaches its end; anything else is no prefix.
    shownEvents_ = first <= shown && end >= shown ? end : -1;
}

bool BoardRenderer::replayKeeps(int to) const
{
    if (shownBoard_ != boardIndex || shownEvents_ < 0)
        return false;
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    // Events taken away since: the window may show what the board no longer holds.
    if (shownEvents_ > board.count())
        return false;
    // Frames 0..to replay Events [0, b) for the first b past them; over
    // Events [0, shownEvents_) that is exact when b reaches shownEvents_.
    // (0, -1) stands for frame 0, as in renderRange.
    return shownEvents_ == 0 || board[shownEvents_ - 1].frame <= std::max(to, 0);
}

void BoardRenderer::drawOne(int i)
{
    assert(boardIndex >= 0 && boardIndex < MAX_BOARDS);
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    if (i < 0 || i >= board.count())
        return;
    const Event& e = board[i];
    const Size s = size();

    const bool pointer = e.kind == EVENTKIND_POINTER;
    if (pointer && (e.phase == EVENTPHASE_DOWN || e.phase == EVENTPHASE_DRAG)) {
        movePointer(e, s);
        return;
    }
    // A colour outside the palette names no pen: such an Event draws nothing.
    if (e.color < 0 || e.color >= PALETTE_SIZE)
        return;
    const auto pen = [&](int widthClass) -> const Pen& {
        return doc_.pens[static_cast<std::size_t>(widthClass * PALETTE_SIZE + e.color)];
    };

    if (e.phase == EVENTPHASE_DRAG) {
        if (e.kind != EVENTKIND_PEN && e.kind != EVENTKIND_THICKPEN)
            return;
        const int j = nearestEarlier(i, true);
        if (j < 0)
            return;
        // A stroke goes over the preview lines: they stay until the next tick redraws them.
        const int main = isThick(e.kind) ? 2 : 1;
        drawSegment(board[j], e, pen(main), pen(main - 1), s);
        return;
    }
    if (e.phase != EVENTPHASE_DOWN)
        return;

    switch (e.kind) {
    case EVENTKIND_IMAGE:
        drawPicture(e, s);
        break;
    case EVENTKIND_ERASE:
        drawErase(i, s);
        break;
    case EVENTKIND_CIRCLE:
    case EVENTKIND_THICKCIRCLE:
        drawCircle(i, pen(isThick(e.kind) ? 2 : 1), s);
        break;
    case EVENTKIND_LINE:
    case EVENTKIND_THICKLINE: {
        const int j = nearestEarlier(i, false);
        if (j < 0)
            return;
        if (display::rubberBandCount > 0)
            eraseRubberBand();
        const int main = isThick(e.kind) ? 2 : 1;
        drawSegment(board[j], e, pen(main), pen(main - 1), s);
        break;
    }
    default:
        break;
    }
}

void BoardRenderer::drawSegment(const Event& from, const Event& to, const Pen& main, const Pen& sub, Size s)
{
    const ClientPoint a = mirvane::mainPoint(from.x, from.y, s.w, s.h, display::zoomOn, originX, originY);
    const ClientPoint b = mirvane::mainPoint(to.x, to.y, s.w, s.h, display::zoomOn, originX, originY);
    canvas_.line(main, a.x, a.y, b.x, b.y);
    if (display::subWindowOn) {
        const ClientPoint sa = subWindowPoint(from.x, from.y, s.w, s.h);
        const ClientPoint sb = subWindowPoint(to.x, to.y, s.w, s.h);
        canvas_.line(sub, sa.x, sa.y, sb.x, sb.y);
    }
}

void BoardRenderer::drawCircle(int i, const Pen& pen, Size s)
{
    if (i == 0)
        return;
    if (display::rubberBandCount > 0)
        eraseRubberBand();
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    const Event& e = board[i];
    // The radius point is recorded just before its centre.
    const std::int32_t r = sub32(board[i - 1].x, e.x);
    const ClientPoint tl =
        mirvane::mainPoint(sub32(e.x, r), sub32(e.y, r), s.w, s.h, display::zoomOn, originX, originY);
    const ClientPoint br =
        mirvane::mainPoint(add32(e.x, r), add32(e.y, r), s.w, s.h, display::zoomOn, originX, originY);
    canvas_.ellipse(pen, tl.x, tl.y, br.x, br.y);
    if (display::subWindowOn) {
        const ClientPoint stl = subWindowPoint(sub32(e.x, r), sub32(e.y, r), s.w, s.h);
        const ClientPoint sbr = subWindowPoint(add32(e.x, r), add32(e.y, r), s.w, s.h);
        canvas_.ellipse(pen, stl.x, stl.y, add32(sbr.x, 1), add32(sbr.y, 1));
    }
}

void BoardRenderer::drawPicture(const Event& e, Size s)
{
    const std::shared_ptr<QImage> picture = e.image.get();
    // A picture we could not decode still holds its place: the lecturer sees
    // that something is there, and the file keeps it.
    const bool shown = picture && !picture->isNull();
    if (display::rubberBandCount > 0)
        eraseRubberBand();
    const auto place = [&](ClientPoint at, ClientPoint size) {
        if (shown)
            canvas_.stretchImage(*picture, at.x, at.y, size.x, size.y);
        else
            drawPictureFrame(canvas_, doc_.pens[MISSING_PICTURE_PEN], at, size);
    };
    place(mirvane::mainPoint(e.x, e.y, s.w, s.h, display::zoomOn, originX, originY),
          mainLength(e.width, e.height, s.w, s.h, display::zoomOn));
    if (display::subWindowOn) {
        place(subWindowPoint(e.x, e.y, s.w, s.h), subWindowLength(e.width, e.height, s.w, s.h));
        drawSubWindowFrame();
    }
}

void BoardRenderer::drawErase(int i, Size s)
{
    const int j = nearestEarlier(i, false);
    if (j < 0)
        return;
    if (display::rubberBandCount > 0)
        eraseRubberBand();
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    const Event& a = board[j];
    const Event& b = board[i];
    const std::int32_t left = std::min(a.x, b.x);
    const std::int32_t right = std::max(a.x, b.x);
    const std::int32_t top = std::min(a.y, b.y);
    const std::int32_t bottom = std::max(a.y, b.y);
    const ClientPoint at = mirvane::mainPoint(left, top, s.w, s.h, display::zoomOn, originX, originY);
    const ClientPoint size = mainLength(sub32(right, left), sub32(bottom, top), s.w, s.h, display::zoomOn);
    canvas_.fillWhite(at.x, at.y, size.x, size.y);
    if (display::subWindowOn) {
        const ClientPoint sat = subWindowPoint(left, top, s.w, s.h);
        const ClientPoint ssize = subWindowLength(sub32(right, left), sub32(bottom, top), s.w, s.h);
        canvas_.fillWhite(sat.x, sat.y, ssize.x, ssize.y);
    }
    drawSubWindowFrame();
}

void BoardRenderer::movePointer(const Event& e, Size s)
{
    if (doc_.transportState != DOCSTATE_PLAY)
        return;
    const ClientPoint p = mirvane::mainPoint(e.x, e.y, s.w, s.h, display::zoomOn, originX, originY);
    if (p.x >= 0 && p.x < s.w && p.y >= 0 && p.y < s.h)
        client_.moveCursor(p.x, p.y);
}

int BoardRenderer::firstInFrames(int from, int to) const
{
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    // Frames never decrease along the board: find any Event of the range, then its first.
    int low = 0;
    int high = board.count() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        const int frame = board[mid].frame;
        if (to < frame) {
            high = mid - 1;
        } else if (frame < from) {
            low = mid + 1;
        } else {
            while (mid >= 1 && board[mid - 1].frame >= from)
                --mid;
            return mid;
        }
    }
    return -1;
}

void BoardRenderer::renderRange(int from, int to)
{
    if (from == 0 && to == -1)
        to = 0;
    if (to < from)
        return;
    const int first = firstInFrames(from, to);
    if (first < 0)
        return;
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    const int count = board.count();
    int end = first;
    while (end < count && board[end].frame <= to)
        ++end;
    // What the window holds already is not drawn again: smoothed edges drawn
    // twice would darken, and the replay it would give is the one there.
    int start = first;
    if (shownBoard_ == boardIndex && shownEvents_ > first && shownEvents_ <= end)
        start = shownEvents_;
    // Pictures are kept along the way only where the window holds the
    // replay from white up to the range.
    int exactTo = -1;
    if (followSnapshots() && shownBoard_ == boardIndex && shownEvents_ >= 0) {
        exactTo = shownEvents_;
        while (exactTo < first && exactTo < count
               && (board[exactTo].phase == EVENTPHASE_UP || board[exactTo].phase == EVENTPHASE_NONE))
            ++exactTo;
        if (exactTo < first)
            exactTo = -1;
    }
    if (exactTo >= 0) {
        drawKeeping(start, end, exactTo);
    } else {
        for (int i = start; i < end; ++i)
            drawOne(i);
    }
    noteDrawn(first, end);
}

void BoardRenderer::showFrames(int to, bool overWindow)
{
    if (to == -1)
        to = 0;
    // During play a replay also moves the pointer, and another window's
    // preview lines would be taken away by Events a shortcut skips: only the
    // whole replay does the same there.
    const bool othersLines = display::rubberBandCount > 0 && !holdsRubberBand();
    if (doc_.transportState == DOCSTATE_PLAY || othersLines || !followSnapshots()) {
        clearBoard();
        renderRange(0, to);
        return;
    }
    const int end = endOfFrames(to);
    const int picture = snapshots_.nearest(end);
    int windowAt = -1;
    if (overWindow && shownBoard_ == boardIndex && shownEvents_ >= 0 && shownEvents_ <= end && !holdsRubberBand())
        windowAt = shownEvents_;
    const QImage* pixels = canvas_.pixels();
    const int restoreCost = static_cast<int>(pixels->width() * qsizetype{pixels->height()} / RESTORE_PIXELS_PER_COST);

    int start = 0;
    if (windowAt >= 0 && (picture < 0 || windowAt + restoreCost >= picture)) {
        start = windowAt;
    } else if (picture > 0) {
        // As clearBoard: this window's preview lines are gone with its pixels.
        if (rubberBandOwner_ == this || !rubberBandOwner_)
            display::rubberBandCount = 0;
        canvas_.overwritePixels([&](QImage& image) { snapshots_.restore(picture, image); });
        shownBoard_ = boardIndex;
        shownEvents_ = picture;
        start = picture;
    } else {
        clearBoard();
    }
    drawKeeping(start, end, start);
    shownBoard_ = boardIndex;
    shownEvents_ = end;
}

void BoardRenderer::boardChangedFrom(int frame)
{
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    // Events before the first of that frame are as they were.
    int kept = 0;
    if (snapshots_.ordered())
        kept = std::min(endOfFrames(frame - 1), board.count());
    snapshots_.keepBefore(board, kept);
    if (shownEvents_ > kept)
        shownEvents_ = -1;
}

bool BoardRenderer::followSnapshots()
{
    const QImage* pixels = canvas_.pixels();
    BoardSnapshots::Context context;
    context.board = boardIndex;
    context.client = client_.clientSize();
    if (pixels) {
        context.surface = pixels->size();
        context.format = pixels->format();
        context.pixelRatio = pixels->devicePixelRatio();
    }
    context.zoom = display::zoomOn;
    context.subWindow = display::subWindowOn;
    context.originX = display::zoomOn ? originX : 0;
    context.originY = display::zoomOn ? originY : 0;
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    // Drawn in another context, or of Events since taken away: the window
    // is no longer known to hold the replay.
    if (snapshots_.follow(context, board))
        shownEvents_ = -1;
    return pixels && SnapshotImage::packs(*pixels) && snapshots_.ordered();
}

int BoardRenderer::endOfFrames(int to) const
{
    const Board& board = doc_.boards[static_cast<std::size_t>(boardIndex)];
    int low = 0;
    int high = board.count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (board[mid].frame <= to)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void BoardRenderer::drawKeeping(int first, int end, int keepFrom)
{
    const int spacing = snapshots_.spacing();
    // Packing a picture costs about as much as replaying its spacing: far
    // before the target, pictures are kept sparsely, and a later move back
    // into that stretch keeps the finer ones as it replays it.
    const int sparse = spacing * FAR_SPACING_FACTOR;
    const int below = snapshots_.nearest(first);
    int cost = first - std::max(below, 0);
    int next = snapshots_.nextAfter(first - 1);
    for (int i = first; i < end; ++i) {
        if (i == next) {
            cost = 0;
            next = snapshots_.nextAfter(i);
        } else if (i >= keepFrom && cost >= (end - i > sparse ? sparse : spacing)) {
            keepPicture(i);
            cost = 0;
        }
        drawOne(i);
        cost += replayCost(i);
    }
    if (end >= keepFrom && end > 0 && end != next && cost >= spacing)
        keepPicture(end);
}

void BoardRenderer::keepPicture(int at)
{
    // Inverted preview lines are no part of the board; white needs no picture.
    if (at <= 0 || holdsRubberBand())
        return;
    if (const QImage* pixels = canvas_.pixels())
        snapshots_.keep(at, *pixels);
}

int BoardRenderer::replayCost(int i) const
{
    const Event& e = doc_.boards[static_cast<std::size_t>(boardIndex)][i];
    if (e.kind != EVENTKIND_IMAGE || e.phase != EVENTPHASE_DOWN)
        return 1;
    const Size s = size();
    const ClientPoint area = mainLength(e.width, e.height, s.w, s.h, display::zoomOn);
    const std::int64_t pixels = std::int64_t{std::abs(area.x)} * std::abs(area.y);
    return 1 + static_cast<int>(std::min<std::int64_t>(pixels / PICTURE_PIXELS_PER_COST, 1 << 20));
}

void BoardRenderer::clearBoard()
{
    // Another window's preview lines are still on its canvas: they stay listed.
    if (rubberBandOwner_ == this || !rubberBandOwner_)
        display::rubberBandCount = 0;
    canvas_.fillWhite(0, 0, CLEAR_EXTENT, CLEAR_EXTENT);
    followSnapshots();
    shownBoard_ = boardIndex;
    shownEvents_ = 0;
    drawSubWindowFrame();
}

void BoardRenderer::drawSubWindowFrame()
{
    if (!display::subWindowOn)
        return;
    const Size s = size();
    const Pen& dashed = doc_.dashedPen;
    const int qx = s.w * 3 / 4;
    const int qy = s.h * 3 / 4;
    canvas_.line(dashed, s.w, qy, qx, qy);
    canvas_.line(dashed, qx, qy, qx, s.h);
    if (!display::zoomOn)
        return;
    const ClientPoint tl = subWindowPoint(originX, originY, s.w, s.h);
    const ClientPoint br = subWindowPoint(add32(originX, s.w), add32(originY, s.h), s.w, s.h);
    canvas_.line(dashed, tl.x, tl.y, tl.x, br.y);
    canvas_.line(dashed, tl.x, br.y, br.x, br.y);
    canvas_.line(dashed, br.x, br.y, br.x, tl.y);
    canvas_.line(dashed, br.x, tl.y, tl.x, tl.y);
}

void BoardRenderer::eraseRubberBand()
{
    if (display::rubberBandCount <= 0) {
        display::rubberBandCount = 0;
        return;
    }
    // Inverting them here would undo nothing and spoil this window.
    Canvas& holder = rubberBandOwner_ ? rubberBandOwner_->canvas_ : canvas_;
    const int n = std::min(display::rubberBandCount, RUBBER_BAND_MAX);
    for (int k = 0; k < n; ++k) {
        const RubberBandLine& l = display::rubberBand[static_cast<std::size_t>(k)];
        holder.invertLine(l.x1, l.y1, l.x2, l.y2);
    }
    display::rubberBandCount = 0;
}

bool BoardRenderer::addRubberBandLine(int x1, int y1, int x2, int y2)
{
    if (display::rubberBandCount > 0 && !holdsRubberBand())
        eraseRubberBand();
    if (display::rubberBandCount >= RUBBER_BAND_MAX)
        return false;
    rubberBandOwner_ = this;
    canvas_.invertLine(x1, y1, x2, y2);
    display::rubberBand[static_cast<std::size_t>(display::rubberBandCount++)] = {x1, y1, x2, y2};
    return true;
}

bool BoardRenderer::holdsRubberBand() const
{
    // Lines stored without an owner (a reset list refilled by hand) count as this window's.
    return display::rubberBandCount > 0 && (rubberBandOwner_ == this || rubberBandOwner_ == nullptr);
}

}  // namespace mirvane
