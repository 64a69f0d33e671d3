#include "view/boardrenderer.h"

#include "model/scribbledoc.h"
#include "render/canvas.h"
#include "view/clientarea.h"
#include "view/displaystate.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace mirvane {

namespace {

// Putting a picture back costs about one stroke segment per this many pixels.
constexpr qsizetype RESTORE_PIXELS_PER_COST = 4096;
// Far from the target of a replay, pictures are kept this many times further apart.
constexpr int FAR_SPACING_FACTOR = 2;
// Stretching a picture costs about one stroke segment per this many pixels.
constexpr std::int64_t PICTURE_PIXELS_PER_COST = 1024;

}  // namespace

BoardRenderer* BoardRenderer::rubberBandOwner_ = nullptr;

BoardRenderer::BoardRenderer(CScribbleDoc& doc, Canvas& canvas, ClientArea& client)
    : doc_(doc), canvas_(canvas), client_(client), painter_(canvas, BoardPens{doc.pens, doc.dashedPen}, this)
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

DisplaySettings BoardRenderer::currentSettings() const
{
    DisplaySettings settings;
    settings.zoom = display::zoomOn;
    settings.subWindow = display::subWindowOn;
    settings.originX = originX;
    settings.originY = originY;
    settings.client = client_.clientSize();
    settings.smooth = canvas_.antialiasing();
    return settings;
}

BoardPainter& BoardRenderer::painter()
{
    painter_.setSettings(currentSettings());
    return painter_;
}

const Board& BoardRenderer::board() const
{
    return doc_.boards[static_cast<std::size_t>(boardIndex)];
}

ClientPoint BoardRenderer::mainPoint(std::int32_t x, std::int32_t y) const
{
    return currentSettings().mainPoint(x, y);
}

std::optional<BoardPoint> BoardRenderer::boardPoint(int px, int py) const
{
    return currentSettings().boardPoint(px, py);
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
    const Board& board = this->board();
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
    const Board& board = this->board();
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
    painter().drawEvent(board(), i);
}

void BoardRenderer::beforeCovering()
{
    if (display::rubberBandCount > 0)
        eraseRubberBand();
}

void BoardRenderer::pointerAt(ClientPoint p)
{
    if (doc_.transportState == DOCSTATE_PLAY)
        client_.moveCursor(p.x, p.y);
}

void BoardRenderer::renderRange(int from, int to)
{
    const Board& board = this->board();
    const BoardPainter::Span span = BoardPainter::framesSpan(board, from, to);
    if (span.first == span.end)
        return;
    const int first = span.first;
    const int end = span.end;
    const int count = board.count();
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
    const Board& board = this->board();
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
    const Board& board = this->board();
    // Drawn in another context, or of Events since taken away: the window
    // is no longer known to hold the replay.
    if (snapshots_.follow(context, board))
        shownEvents_ = -1;
    return pixels && SnapshotImage::packs(*pixels) && snapshots_.ordered();
}

int BoardRenderer::endOfFrames(int to) const
{
    const Board& board = this->board();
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
    const Event& e = board()[i];
    if (e.kind != EVENTKIND_IMAGE || e.phase != EVENTPHASE_DOWN)
        return 1;
    const ClientPoint area = currentSettings().mainLength(e.width, e.height);
    const std::int64_t pixels = std::int64_t{std::abs(area.x)} * std::abs(area.y);
    return 1 + static_cast<int>(std::min<std::int64_t>(pixels / PICTURE_PIXELS_PER_COST, 1 << 20));
}

void BoardRenderer::clearBoard()
{
    // Another window's preview lines are still on its canvas: they stay listed.
    if (rubberBandOwner_ == this || !rubberBandOwner_)
        display::rubberBandCount = 0;
    followSnapshots();
    painter().clear();
    shownBoard_ = boardIndex;
    shownEvents_ = 0;
}

void BoardRenderer::drawSubWindowFrame()
{
    painter().drawSubWindowFrame();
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
