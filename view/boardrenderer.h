#pragma once

// One board window's drawing: the board painter over the window's canvas,
// with what only a window has around it. A tick draws only the frames it
// passed; a move to an earlier frame starts from the nearest kept picture
// of the window (BoardSnapshots) and replays only what lies between, which
// leaves the same pixels as replaying from white. It keeps the preview
// lines and moves the cursor along a pointer gesture during play, and reads
// zoom, the overview, its origin, the client size and the canvas's
// smoothing afresh before each drawing, so that a change in another window
// shows from this one's next drawing on.

#include "render/boardmapping.h"
#include "render/boardpainter.h"
#include "view/boardsnapshots.h"

#include <QSize>

#include <optional>

namespace mirvane {

class Canvas;
class ClientArea;
class CScribbleDoc;

class BoardRenderer : private PaintObserver {
public:
    BoardRenderer(CScribbleDoc& doc, Canvas& canvas, ClientArea& client);
    ~BoardRenderer() override;
    BoardRenderer(const BoardRenderer&) = delete;
    BoardRenderer& operator=(const BoardRenderer&) = delete;

    // Draws Event i of the board, looking back for the partner point its kind needs.
    void drawEvent(int i);
    // Every Event whose frame lies in from..to, both included, in array order;
    // (0, -1) is taken as (0, 0).
    void renderRange(int from, int to);
    // White everywhere, this window's preview lines forgotten (not inverted
    // back), then the overview frame.
    void clearBoard();
    // What clearBoard() and renderRange(0, to) leave, pixel for pixel, from
    // the nearest kept picture, else from white. With overWindow, the window
    // itself is a start too when it holds an earlier part of that replay (as
    // Stop takes it to, replaying over the window).
    void showFrames(int to, bool overWindow = false);
    // The board changed in frames >= frame only, by this window's undo or
    // kill: the window's pictures of the frames before stay good.
    void boardChangedFrom(int frame);
    // How many Events, from the board's first, the window shows as their
    // replay from white; -1 when it shows anything else.
    int shownEvents() const { return shownBoard_ == boardIndex ? shownEvents_ : -1; }
    BoardSnapshots& snapshots() { return snapshots_; }
    // Whether drawing frames 0..to over the window leaves exactly their replay:
    // the window holds a replay of the board from its start that goes no
    // further than those frames. Otherwise (an erase or anything else drawn
    // after them would be painted over) only a clear and replay is exact.
    bool replayKeeps(int to) const;
    // The overview's top and left edges and, with zoom, the zoomed part outlined in it.
    void drawSubWindowFrame();
    // Inverts the stored preview lines back, in the window that drew them, and forgets them.
    void eraseRubberBand();
    // Draws one inverted preview line and keeps it for eraseRubberBand; false when
    // the list already holds its 8 lines. Lines another window left are erased there first.
    bool addRubberBandLine(int x1, int y1, int x2, int y2);
    // Whether the stored preview lines are in this window.
    bool holdsRubberBand() const;

    // Board point to main-area pixel at the current client size, zoom and origin.
    ClientPoint mainPoint(std::int32_t x, std::int32_t y) const;
    // A mouse position as a board point; none while the client area is empty and zoom is off.
    std::optional<BoardPoint> boardPoint(int px, int py) const;

    CScribbleDoc& document() const { return doc_; }
    Canvas& canvas() const { return canvas_; }
    ClientArea& clientArea() const { return client_; }

    int boardIndex = 0;
    // The board point at the client's top left while zoom is on; ignored while it is off.
    int originX = 0;
    int originY = 0;

private:
    // The window's flags, origin, size and smoothing as they are now.
    DisplaySettings currentSettings() const;
    // The painter, brought up to the current settings.
    BoardPainter& painter();
    const Board& board() const;
    void drawOne(int i);
    // After Events [first, end) were drawn over the window.
    void noteDrawn(int first, int end);
    // Brings the pictures in line with the board and the drawing context;
    // whether pictures can be kept and used now.
    bool followSnapshots();
    // The first Event past frame `to`, on a board whose frames never go back.
    int endOfFrames(int to) const;
    // Draws Events [first, end); from keepFrom on the window holds their
    // replay from white, and a picture is kept whenever the replay cost
    // since the last one reaches the spacing.
    void drawKeeping(int first, int end, int keepFrom);
    void keepPicture(int at);
    int replayCost(int i) const;

    void beforeCovering() override;
    void pointerAt(ClientPoint p) override;
    void pointerReleased() override {}

    CScribbleDoc& doc_;
    Canvas& canvas_;
    ClientArea& client_;
    BoardPainter painter_;
    // What the window holds: the replay onto white of Events [0, shownEvents_)
    // of board shownBoard_, or anything else while shownEvents_ is -1.
    int shownEvents_ = -1;
    int shownBoard_ = -1;
    BoardSnapshots snapshots_;
    // The window whose canvas holds the process-wide preview lines; one
    // window's lines must never be inverted into another.
    static BoardRenderer* rubberBandOwner_;
};

}  // namespace mirvane
