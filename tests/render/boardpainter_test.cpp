// The board painter on its own: the recorded pixels through renderBoard,
// what it tells its observer, and which Events a range of frames holds.

#include "tests/render/renderhashrows.h"
#include "render/boardpainter.h"
#include "render/canvas.h"
#include "render/imagecanvas.h"
#include "render/renderboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane {
namespace {

// Kept at namespace scope so that the pens outlast any BoardPens made from them.
const std::array<Pen, PEN_COUNT> PENS = makePens();
const Pen DASHED = makeDashedPen();

BoardPens pens()
{
    return {PENS, DASHED};
}

// The same rows as the window's renderer, drawn with settings alone: a
// setting a window would read from its flags must come from the settings.
TEST(RenderBoard, GivesTheWindowsRecordedPixelsFromSettingsAlone)
{
    // Filled once and drawn for every row, so drawing must leave the board unchanged for the later
    // hashes to match.
    Board board;
    test::fillHashBoard(board);
    for (const test::RenderHashRow& row : test::RENDER_HASH_ROWS) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame << " " << row.size.width() << "x"
                                        << row.size.height() << " zoom " << row.zoom << " at " << row.originX << ","
                                        << row.originY << " sub-window " << row.subWindow << " smooth " << row.smooth);
        // fit gives the settings for the row's size; the row then replaces each field it records,
        // so nothing depends on the defaults for those.
        DisplaySettings settings = DisplaySettings::fit(row.size);
        settings.zoom = row.zoom;
        settings.subWindow = row.subWindow;
        settings.originX = row.originX;
        settings.originY = row.originY;
        settings.smooth = row.smooth;
        // Over something else and with the other smoothing: the board covers all of it.
        ImageCanvas canvas(row.size);
        canvas.setAntialiasing(!row.smooth);
        canvas.line(PENS[22], 0, 0, row.size.width(), row.size.height());
        renderBoard(board, pens(), row.frame, canvas, settings);
        // Compares a hash of the whole image, so a single differing pixel fails the row.
        EXPECT_EQ(test::pixelHash(canvas.image()), row.hash);
    }
}

// Draws nothing; lists what the observer heard, in order among the drawing calls.
struct Log : Canvas, PaintObserver {
    // Canvas and observer are one object writing to one list. That is what lets a test see that
    // beforeCovering comes ahead of the drawing call it announces; two separate logs would lose
    // the order.
    void fillWhite(int, int, int, int) override { calls.push_back("fill"); }
    void line(const Pen&, int, int, int, int) override { calls.push_back("line"); }
    void ellipse(const Pen&, int, int, int, int) override { calls.push_back("ellipse"); }
    void invertLine(int, int, int, int) override { calls.push_back("invert"); }
    void stretchImage(const QImage&, int, int, int, int) override { calls.push_back("image"); }
    void beforeCovering() override { calls.push_back("cover"); }
    void pointerAt(ClientPoint p) override
    {
        // The coordinates go into the text, so comparing the lists also checks the mapping from
        // board to window.
        calls.push_back("pointer " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void pointerReleased() override { calls.push_back("release"); }

    std::vector<std::string> calls;
};

TEST(BoardPainter, TellsTheObserverWhatOnlyAWindowNeeds)
{
    struct Step {
        int kind;
        int phase;
        int x;
        int y;
        int color;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> want;
    };
    // One small picture serves the image case; its content doesn't matter because the log records
    // only that an image was drawn.
    auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    // The window is 1000 by 750, half the board each way, so the pointer at 400,300 is reported at
    // 200,150. At x = 2000 it would land on pixel 1000, one past the last, and is not reported;
    // 1998,1498 lands on 999,749, the last pixel that is. Strokes, circles and erases need a
    // starting Event first, which draws nothing by itself: of two Events only the second shows in
    // the list.
    const Case cases[] = {
        {"a pen stroke goes over the preview lines",
         {{EVENTKIND_PEN, EVENTPHASE_DOWN, 0, 0, 1}, {EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 200, 150, 1}},
         {"line"}},
        {"a line takes them away first",
         {{EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 0, 1}, {EVENTKIND_LINE, EVENTPHASE_DOWN, 200, 150, 1}},
         {"cover", "line"}},
        {"a line with no start draws nothing and leaves them",
         {{EVENTKIND_LINE, EVENTPHASE_DOWN, 200, 150, 1}},
         {}},
        {"a circle takes them away first",
         {{EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 300, 300, 1}, {EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 200, 300, 1}},
         {"cover", "ellipse"}},
        {"an erase takes them away first; its first corner does not",
         {{EVENTKIND_ERASE, EVENTPHASE_DOWN, 0, 0, 1}, {EVENTKIND_ERASE, EVENTPHASE_DOWN, 200, 150, 1}},
         {"cover", "fill"}},
        {"a picture takes them away first",
         {{EVENTKIND_IMAGE, EVENTPHASE_DOWN, 0, 0, 1}},
         {"cover", "image"}},
        {"the pointer inside, outside, let go; whatever its colour",
         {{EVENTKIND_POINTER, EVENTPHASE_DOWN, 400, 300, 44},
          {EVENTKIND_POINTER, EVENTPHASE_DRAG, 2000, 300, 1},
          {EVENTKIND_POINTER, EVENTPHASE_DRAG, 1998, 1498, 1},
          {EVENTKIND_POINTER, EVENTPHASE_UP, 1998, 1498, 1}},
         {"pointer 200,150", "pointer 999,749", "release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        for (const Step& s : c.steps) {
            // All steps lie in frame 0; their order on the board is the order they are appended
            // in.
            Event e = makeEvent(0, s.kind, s.phase, s.x, s.y, s.color);
            // makeEvent takes neither an extent nor a picture, so an image Event gets both here.
            if (s.kind == EVENTKIND_IMAGE) {
                e.width = 100;
                e.height = 100;
                e.setImage(picture);
            }
            board.append(e);
        }
        Log log;
        // The same log is passed as canvas and as observer.
        BoardPainter painter(log, pens(), &log);
        painter.setSettings(DisplaySettings::fit(QSize(1000, 750)));
        // Draws by Event index, not by frame, with the count as the end so that the last step is
        // included.
        painter.drawEvents(board, 0, board.count());
        EXPECT_EQ(log.calls, c.want);
    }
}

TEST(BoardPainter, FindsTheEventsOfARangeOfFrames)
{
    Board board;
    // The Events get indices 0 to 6: frame 0 has 0 and 1, frame 2 has 2 to 4, frame 5 has 5 and
    // frame 9 has 6. The gaps between frames are there for the ranges that match nothing.
    for (int frame : {0, 0, 2, 2, 2, 5, 9})
        board.append(makeEvent(frame, EVENTKIND_PEN, EVENTPHASE_DRAG, 0, 0, 1));
    struct Case {
        int from;
        int to;
        int first;
        int end;
    };
    // Frames are given inclusive, but the span's end is one past its last Event: frames 1 to 2
    // hold indices 2, 3 and 4, so the span is 2 to 5. A range that falls in a gap, past the last
    // Event or backwards gives 0 to 0 and not an empty span at the nearest position.
    const Case cases[] = {
        {0, -1, 0, 2},  // as frame 0
        {0, 0, 0, 2},  {1, 2, 2, 5}, {2, 2, 2, 5}, {3, 4, 0, 0},
        {0, 9, 0, 7},  {6, 100, 6, 7}, {10, 20, 0, 0}, {5, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        const BoardPainter::Span span = BoardPainter::framesSpan(board, c.from, c.to);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.end, c.end);
    }
}

}  // namespace
}  // namespace mirvane
