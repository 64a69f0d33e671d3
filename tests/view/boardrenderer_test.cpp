/*
 * Checks BoardRenderer by appending Events to a board, having the renderer draw them by index or
 * by range of frames, and looking at the outcome. Tests of the picture read pixels from an
 * ImageCanvas; tests of pens, order and cursor moves read what RecordingCanvas and RecordingClient
 * noted. Unzoomed, the whole 2000 x 1500 board fills the window; zoomed, one board unit is one
 * pixel, counted from originX and originY; the overview repeats the board at a quarter of the
 * window's width and height. Zoom, overview and preview count are globals in display, so a test
 * sets them before the drawing they concern.
 */
#include "render/imagecanvas.h"
#include "view/boardrenderer.h"
#include "viewfakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>

namespace mirvane {
namespace {

using test::RecordingCanvas;
using test::RecordingClient;

constexpr QRgb WHITE = 0xffffff;

// Board 0 of a new lecture drawn into a 1000 x 750 image.
struct PixelFixture : test::BoardFixture {
    // The renderer is a member and so already built when the body sets client.size. A test with
    // another size, such as the 800 x 600 one, relies on the renderer asking its client for the
    // size when it draws.
    explicit PixelFixture(QSize size = QSize(1000, 750)) : canvas(size)
    {
        client.size = size;
    }
    // The mask drops the alpha byte: an opaque red pixel reads 0xffff0000 and compares as
    // 0xff0000, which is why WHITE has no alpha either.
    QRgb at(int x, int y) { return canvas.image().pixel(x, y) & 0xffffff; }
    bool allWhite()
    {
        const QImage& image = canvas.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) != WHITE)
                    return false;
        return true;
    }
    // Goes by index, whatever frames the Events carry, and does not clear the window first. A test
    // that needs the overview's frame calls clearBoard itself.
    void drawAll()
    {
        for (int i = 0; i < board().count(); ++i)
            renderer.drawEvent(i);
    }

    // canvas and client stand before renderer because members are built in this order and the
    // renderer is built on both; it is also destroyed before them.
    ImageCanvas canvas;
    RecordingClient client;
    BoardRenderer renderer{doc, canvas, client};
};

// One colour throughout, so that stretching the 8 x 6 picture to an Event's size cannot change it
// and tests may compare exact pixels.
std::shared_ptr<QImage> solidPicture(QRgb colour)
{
    auto picture = std::make_shared<QImage>(8, 6, QImage::Format_RGB32);
    picture->fill(colour);
    return picture;
}

// Position and size are in board units: 400, 300, 800, 600 covers the pixels (200, 150) to (599,
// 449) of an unzoomed 1000 x 750 window.
int addPicture(test::BoardFixture& f, int x, int y, int w, int h, std::shared_ptr<QImage> picture)
{
    Event e;
    e.kind = EVENTKIND_IMAGE;
    e.phase = EVENTPHASE_DOWN;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.setImage(std::move(picture));
    return f.board().append(e);
}

TEST(BoardRenderer, ALineAcrossTheBoardRunsCornerToCornerAndZoomShiftsItByTheOrigin)
{
    {
        PixelFixture f;
        f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 0);
        f.add(0, EVENTKIND_LINE, EVENTPHASE_DOWN, 2000, 1500);
        f.drawAll();
        EXPECT_EQ(f.at(0, 0), 0x000000u);
        EXPECT_EQ(f.at(500, 375), 0x000000u);
        EXPECT_EQ(f.at(999, 749), 0x000000u);
        EXPECT_EQ(f.at(0, 75), WHITE);
    }
    {
        // From (-500, -300) to (1500, 1200): it enters the window at (0, 75).
        PixelFixture f;
        // With the origin at (500, 300) a pixel is the board point less the origin. The line falls
        // 3 for every 4 across, so from (-500, -300) it has come down 375 at x 0, to y 75, and it
        // reaches the last row, 749, near x 899.
        display::zoomOn = true;
        f.renderer.originX = 500;
        f.renderer.originY = 300;
        f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 0);
        f.add(0, EVENTKIND_LINE, EVENTPHASE_DOWN, 2000, 1500);
        f.drawAll();
        EXPECT_EQ(f.at(0, 0), WHITE);
        EXPECT_EQ(f.at(0, 75), 0x000000u);
        EXPECT_EQ(f.at(500, 450), 0x000000u);
        EXPECT_EQ(f.at(899, 749), 0x000000u);  // and leaves it at the bottom
    }
}

TEST(BoardRenderer, TheSubWindowShowsTheWholeBoardInTheBottomRightQuarter)
{
    // The quarter is 200 x 150 pixels with its corner at (600, 450), so one pixel there stands for
    // 10 board units, against 2.5 in the main area.
    PixelFixture f(QSize(800, 600));
    // Exact pixels: one wide in the overview.
    f.canvas.setAntialiasing(false);
    display::subWindowOn = true;
    // Clearing also draws the overview's frame, since nothing else has drawn before the pixels are
    // counted.
    f.renderer.clearBoard();
    // The frame: top and left edges of the quarter, dashed, and nothing else.
    int dark = 0;
    // The two edges share the corner pixel, so the second loop starts at 451 and 200 + 149 = 349
    // pixels are looked at. Dashed means more than half of them dark, but not all.
    for (int x = 600; x < 800; ++x)
        dark += f.at(x, 450) == 0x000000u ? 1 : 0;
    for (int y = 451; y < 600; ++y)
        dark += f.at(600, y) == 0x000000u ? 1 : 0;
    EXPECT_GT(dark, 349 / 2);
    EXPECT_LT(dark, 349);
    EXPECT_EQ(f.at(599, 451), WHITE);
    EXPECT_EQ(f.at(601, 451), WHITE);
    // Bottom left to top right: (600, 600) to (800, 450) in the overview.
    f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 1500, 2);
    f.add(0, EVENTKIND_LINE, EVENTPHASE_DOWN, 2000, 0, 2);
    f.drawAll();
    EXPECT_EQ(f.at(700, 525), 0xff0000u);  // board centre in the overview
    EXPECT_EQ(f.at(700, 523), WHITE);     // one pixel wide there
    EXPECT_EQ(f.at(700, 527), WHITE);
    EXPECT_EQ(f.at(400, 300), 0xff0000u);  // and the main area as well
    // A second point of the main line: pixel x 700 is board x 1750, where the line is at board y
    // 1500 - 0.75 * 1750 = 187.5, or pixel row 75.
    EXPECT_EQ(f.at(700, 75), 0xff0000u);
    EXPECT_EQ(f.at(700, 78), WHITE);
}

// The far edges are exclusive: board x 1200 is pixel 600, which keeps the picture while 599 is
// white. The picture reaches well past the erased area on every side, so a rectangle one pixel too
// large shows against it. Comparing each later image with the first one proves that the corner
// order makes no difference anywhere, not just at the points tested.
TEST(BoardRenderer, AnEraseRectangleWhitensTheSameAreaInAnyCornerOrderAndCoversPictures)
{
    const int corners[][4] = {{400, 300, 1200, 900}, {1200, 900, 400, 300}, {1200, 300, 400, 900}, {400, 900, 1200, 300}};
    QImage first;
    for (const auto& k : corners) {
        SCOPED_TRACE(testing::Message() << k[0] << "," << k[1] << " and " << k[2] << "," << k[3]);
        PixelFixture f;
        addPicture(f, 200, 150, 1600, 1200, solidPicture(qRgb(10, 20, 30)));
        f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, k[0], k[1]);
        f.add(0, EVENTKIND_ERASE, EVENTPHASE_DOWN, k[2], k[3]);
        f.drawAll();
        // Board (400, 300)..(1200, 900) is pixels (200, 150) up to (600, 450).
        EXPECT_EQ(f.at(200, 150), WHITE);
        EXPECT_EQ(f.at(599, 449), WHITE);
        EXPECT_EQ(f.at(600, 449), 0x0a141eu);
        EXPECT_EQ(f.at(599, 450), 0x0a141eu);
        EXPECT_EQ(f.at(199, 150), 0x0a141eu);
        if (first.isNull())
            first = f.canvas.image().copy();
        else
            EXPECT_EQ(f.canvas.image(), first);
    }
}

// A picture we could not decode keeps its place: an empty frame with a cross,
// covering what was drawn before it, in the main area and the overview.
TEST(BoardRenderer, APictureThatDidNotDecodeIsAnEmptyFrameWithACross)
{
    PixelFixture f;
    // Exact pixels along the frame's edges and diagonals.
    f.canvas.setAntialiasing(false);
    display::subWindowOn = false;
    f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 340);
    f.add(0, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 2000, 340);
    // A null QImage, as distinct from an Event that has no picture set at all. The thick line, at
    // board y 340 and so pixel row 170, crosses the frame's area and shows whether the inside was
    // whitened.
    addPicture(f, 400, 300, 800, 600, std::make_shared<QImage>());
    f.drawAll();
    // Client pixels: the frame runs from (200, 150) to (599, 449).
    struct Spot {
        int x, y;
        QRgb colour;
    };
    // The diagonals fall 299 pixels over 399, about 0.75 each: 100 pixels in from the left they
    // are at 150 + 75 = 225 and 449 - 75 = 374.
    const Spot spots[] = {
        {200, 150, 0}, {599, 449, 0}, {400, 150, 0}, {599, 300, 0}, {400, 449, 0}, {200, 300, 0},
        {400, 300, 0},  // where the diagonals cross
        {300, 225, 0}, {300, 374, 0},
        {300, 170, WHITE},  // the line under the picture is covered
        {150, 170, 0},      // and goes on outside it
        {450, 200, WHITE}, {199, 300, WHITE}, {600, 300, WHITE},
    };
    for (const Spot& p : spots)
        EXPECT_EQ(f.at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// Stop replays the frames before the head over the window: with smoothed
// edges, drawing a stroke over itself would darken them, so what the window
// holds already is left as it is.
TEST(BoardRenderer, ReplayingWhatTheWindowHoldsLeavesTheSamePixels)
{
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smoothed" : "whole pixels");
        PixelFixture f;
        f.canvas.setAntialiasing(smooth);
        f.add(1, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100);
        f.add(1, EVENTKIND_PEN, EVENTPHASE_DRAG, 900, 500);
        f.add(1, EVENTKIND_PEN, EVENTPHASE_DRAG, 1700, 300);
        f.add(3, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 1300, 700);
        f.add(3, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 1000, 700);
        f.add(5, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 200, 1400);
        f.add(5, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, 900);
        f.renderer.clearBoard();
        // Drawn in two steps, split where no stroke is cut, to leave the window as playing on from
        // frame 3 would. Both replays after it overlap what is there: the first covers all of it,
        // the second only starts at frame 3.
        f.renderer.renderRange(0, 3);
        f.renderer.renderRange(4, 5);
        // A deep copy, which stays as it is while the canvas goes on being painted.
        const QImage once = f.canvas.image().copy();
        f.renderer.renderRange(0, 5);
        EXPECT_EQ(f.canvas.image(), once);
        f.renderer.renderRange(3, 5);
        EXPECT_EQ(f.canvas.image(), once);
        // And it is the replay a new window draws.
        PixelFixture fresh;
        fresh.canvas.setAntialiasing(smooth);
        // The same Events in a window of its own, which has nothing to leave out: skipping strokes
        // in the first window must not have cost it a pixel.
        fresh.doc.boards[0] = f.doc.boards[0];
        fresh.renderer.clearBoard();
        fresh.renderer.renderRange(0, 5);
        EXPECT_EQ(fresh.canvas.image(), once);
    }
}

// A kind that needs two points finds the other one among earlier Events. Without afterUp the Event
// stands at index 0 and a search must stop before the board's start; with it there is an Event to
// look at, but a release ends a stroke and must not be taken as its start.
TEST(BoardRenderer, PointsWithoutTheirPartnerDrawNothing)
{
    struct Case {
        const char* what;
        int kind;
        int phase;
        bool afterUp;  // an earlier release point, which is no partner
    };
    const Case cases[] = {
        {"circle centre at index 0", EVENTKIND_CIRCLE, EVENTPHASE_DOWN, false},
        {"thick circle centre at index 0", EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, false},
        {"line end with no earlier placed point", EVENTKIND_LINE, EVENTPHASE_DOWN, true},
        {"thick line end with no earlier placed point", EVENTKIND_THICKLINE, EVENTPHASE_DOWN, true},
        {"erase corner with no first corner", EVENTKIND_ERASE, EVENTPHASE_DOWN, true},
        {"stroke point with no earlier point", EVENTKIND_PEN, EVENTPHASE_DRAG, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelFixture f;
        f.canvas.fillWhite(0, 0, 1000, 750);
        // Something for a wrong erase to damage: had the release at (100, 100) served as first
        // corner, the erase to (1000, 400) would whiten the pixels (50, 50) to (500, 200) and cut
        // this line at row 100.
        f.canvas.line(f.doc.pens[21], 0, 100, 999, 100);
        const QImage before = f.canvas.image().copy();
        if (c.afterUp)
            f.add(0, EVENTKIND_PEN, EVENTPHASE_UP, 100, 100);
        f.add(0, c.kind, c.phase, 1000, 400);
        f.drawAll();
        EXPECT_EQ(f.canvas.image(), before);
    }
}

// The radius is the distance between the two points: 1300 - 1000 = 300 board units, 150 pixels.
// Only the outline is drawn, so the centre stays white, and the points 40 and 360 lie 10 pixels
// outside the circle.
TEST(BoardRenderer, ACircleIsCentredOnItsPointWithTheRadiusOfThePointBefore)
{
    PixelFixture f;
    f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1300, 400, 3);
    f.add(0, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1000, 400, 3);
    f.drawAll();
    // Centre pixel (500, 200), radius 150 pixels.
    EXPECT_EQ(f.at(500, 200), WHITE);
    EXPECT_EQ(f.at(351, 200), 0x00d200u);
    EXPECT_EQ(f.at(648, 200), 0x00d200u);
    EXPECT_EQ(f.at(500, 51), 0x00d200u);
    EXPECT_EQ(f.at(500, 348), 0x00d200u);
    EXPECT_EQ(f.at(500, 40), WHITE);
    EXPECT_EQ(f.at(500, 360), WHITE);
}

// Frames 0 0 1 2 2 4 4 6; each Event is a stroke point whose x names it.
TEST(BoardRenderer, RenderRangeDrawsExactlyTheEventsOfItsFrames)
{
    const int frames[] = {0, 0, 1, 2, 2, 4, 4, 6};
    struct Case {
        int from, to;
        std::vector<int> drawn;
    };
    // An end before the start draws nothing, as with (5, 4), but (0, -1) still draws the Events of
    // frame 0. Frames without Events, 3 and 5, give nothing, and an end past the last frame, as in
    // (4, 100), just takes what there is.
    const Case cases[] = {
        {0, -1, {0, 1}},
        {0, 0, {0, 1}},
        {3, 3, {}},
        {5, 4, {}},
        {5, 5, {}},
        {2, 4, {3, 4, 5, 6}},
        {1, 1, {2}},
        {4, 100, {5, 6, 7}},
        {7, 9, {}},
        {-5, -1, {}},
        {0, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "renderRange(" << c.from << ", " << c.to << ")");
        test::BoardFixture f;
        // The first stroke point needs a placed point before it, or it would draw nothing and
        // index 0 would be missing from the list.
        f.add(0, EVENTKIND_PEN, EVENTPHASE_DOWN, -1, 0);
        for (int i = 0; i < 8; ++i)
            f.add(frames[i], EVENTKIND_PEN, EVENTPHASE_DRAG, 2 * i, 0);
        // The DOWN point sits before frame 0's first stroke point: drop it from the count.
        f.board().at(0).frame = -1;
        RecordingCanvas canvas;
        RecordingClient client;
        BoardRenderer r(f.doc, canvas, client);
        // Called without clearBoard, whose fill would be recorded among the strokes.
        r.renderRange(c.from, c.to);
        std::vector<int> drawn;
        for (const RecordingCanvas::Call& call : canvas.calls)
            drawn.push_back(call.c);  // the end point's pixel x = index (2 board units a pixel)
        EXPECT_EQ(drawn, c.drawn);
    }
}

// The pens lie in rows of ten by width, with the colour as the place in the row: brown is 6, 16
// and 26. Strokes and lines go down one row in the overview, so a thick one uses 26 in the window
// and 16 there; circles keep the same pen in both.
TEST(BoardRenderer, PenWidthsAndColoursPerKindInTheMainAreaAndTheSubWindow)
{
    struct Case {
        const char* what;
        int kind;
        int phase;
        int mainPen;
        int subPen;
    };
    const int c = 6;  // brown
    const Case cases[] = {
        {"pen", EVENTKIND_PEN, EVENTPHASE_DRAG, 10 + c, c},
        {"thick pen", EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 20 + c, 10 + c},
        {"line", EVENTKIND_LINE, EVENTPHASE_DOWN, 10 + c, c},
        {"thick line", EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 20 + c, 10 + c},
        {"circle", EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 10 + c, 10 + c},
        {"thick circle", EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 20 + c, 20 + c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::BoardFixture f;
        display::subWindowOn = true;
        // Serves each kind as its partner: the start of a stroke or line, or the point that gives
        // a circle its radius.
        f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1100, 700, c);
        f.add(0, k.kind, k.phase, 1000, 700, c);
        RecordingCanvas canvas;
        RecordingClient client;
        BoardRenderer r(f.doc, canvas, client);
        r.drawEvent(1);
        ASSERT_EQ(canvas.calls.size(), 2u);
        EXPECT_EQ(canvas.calls[0].pen, f.doc.pens[static_cast<std::size_t>(k.mainPen)]);
        EXPECT_EQ(canvas.calls[1].pen, f.doc.pens[static_cast<std::size_t>(k.subPen)]);
        EXPECT_GE(canvas.calls[1].a, 750);  // the second one is in the overview

        display::subWindowOn = false;
        canvas.calls.clear();
        r.drawEvent(1);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].pen, f.doc.pens[static_cast<std::size_t>(k.mainPen)]);
    }
}

TEST(BoardRenderer, TheSubWindowFrameOutlinesTheZoomedPartWithTheDashedPen)
{
    test::BoardFixture f;
    RecordingCanvas canvas;
    RecordingClient client;
    client.size = QSize(800, 600);
    BoardRenderer r(f.doc, canvas, client);
    r.originX = 400;
    r.originY = 300;
    r.drawSubWindowFrame();
    // The origin alone outlines nothing; with the overview off the call must not touch the canvas.
    EXPECT_TRUE(canvas.calls.empty());

    display::subWindowOn = true;
    display::zoomOn = true;
    // Zoomed, the window shows as many board units as it has pixels, 800 x 600 from the origin.
    // Divided by 10 and moved by (600, 450), the corner (1200, 900) becomes (720, 540). The first
    // two calls are the edges of the overview itself, the other four go round the zoomed part.
    r.drawSubWindowFrame();
    // Zoomed part (400, 300)..(1200, 900) is (640, 480)..(720, 540) in the overview.
    const int want[][4] = {{800, 450, 600, 450}, {600, 450, 600, 600}, {640, 480, 640, 540},
                           {640, 540, 720, 540}, {720, 540, 720, 480}, {720, 480, 640, 480}};
    ASSERT_EQ(canvas.calls.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(canvas.calls[i].pen, f.doc.dashedPen);
        EXPECT_EQ((std::array{canvas.calls[i].a, canvas.calls[i].b, canvas.calls[i].c, canvas.calls[i].d}),
                  (std::array{want[i][0], want[i][1], want[i][2], want[i][3]}));
    }
}

// Preview lines invert the pixels under them, so drawing one again restores what was there, even
// where several cross. That holds only if the very same lines are inverted again, which is why a
// line beyond RUBBER_BAND_MAX is refused and must not be counted.
TEST(BoardRenderer, PreviewLinesDrawnTwiceLeaveThePictureAsItWas)
{
    PixelFixture f;
    f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 100, 4);
    f.add(0, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, 1400, 4);
    f.drawAll();
    const QImage before = f.canvas.image().copy();
    for (int k = 0; k < RUBBER_BAND_MAX; ++k)
        EXPECT_TRUE(f.renderer.addRubberBandLine(10 * k, 0, 999 - 10 * k, 749));
    EXPECT_FALSE(f.renderer.addRubberBandLine(0, 0, 5, 5));
    EXPECT_EQ(display::rubberBandCount, RUBBER_BAND_MAX);
    EXPECT_NE(f.canvas.image(), before);
    f.renderer.eraseRubberBand();
    EXPECT_EQ(display::rubberBandCount, 0);
    EXPECT_EQ(f.canvas.image(), before);
}

// Stop replays without clearing only where that reproduces the window: the
// renderer knows which prefix of the board its window holds.
TEST(BoardRenderer, KnowsWhenAReplayOverTheWindowReproducesIt)
{
    // replayKeeps(n) says whether replaying frames 0 to n would give just what the window shows.
    // Having rendered up to frame 4, it holds for 2 as well, because frames 3 and 4 have no
    // Events.
    PixelFixture f;
    EXPECT_FALSE(f.renderer.replayKeeps(10)) << "a window never cleared holds nothing known";
    f.add(2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 100);
    f.add(2, EVENTKIND_LINE, EVENTPHASE_DOWN, 300, 100);
    f.add(5, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 500);
    f.add(5, EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 500);
    f.add(5, EVENTKIND_PEN, EVENTPHASE_UP, 300, 500);
    f.add(5, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0);

    f.renderer.clearBoard();
    f.renderer.renderRange(0, 4);
    EXPECT_TRUE(f.renderer.replayKeeps(4));
    EXPECT_TRUE(f.renderer.replayKeeps(2));
    EXPECT_FALSE(f.renderer.replayKeeps(1)) << "the line of frame 2 is showing";
    f.renderer.renderRange(5, 5);
    EXPECT_TRUE(f.renderer.replayKeeps(5));
    EXPECT_FALSE(f.renderer.replayKeeps(4)) << "a replay up to frame 4 would paint over frame 5";

    // Drawn as recorded: the marker after a stroke is never drawn, and the
    // next stroke still joins on.
    f.add(5, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 600);
    f.add(5, EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 600);
    f.renderer.drawEvent(6);
    f.renderer.drawEvent(7);
    EXPECT_TRUE(f.renderer.replayKeeps(5));

    // Drawing out of order leaves no replay of the board's start.
    f.renderer.drawEvent(1);
    EXPECT_FALSE(f.renderer.replayKeeps(5));
    f.renderer.clearBoard();
    f.renderer.renderRange(0, 5);
    ASSERT_TRUE(f.renderer.replayKeeps(5));
    // Taken from the board directly, without a word to the renderer, which has to find out for
    // itself that its window no longer matches.
    f.board().removeRun(2, 6);
    EXPECT_FALSE(f.renderer.replayKeeps(5)) << "Events taken away may still show";
}

// The preview list is one for the process, but its lines lie in the window
// that drew them: another window's erase, clear or new lines take them away
// there and never invert anything of its own.
TEST(BoardRenderer, PreviewLinesAreErasedInTheWindowThatDrewThem)
{
    struct Row {
        const char* what;
        std::function<void(BoardRenderer&)> other;
        bool stillListed;
    };
    const Row rows[] = {
        {"erase", [](BoardRenderer& r) { r.eraseRubberBand(); }, false},
        {"clear", [](BoardRenderer& r) { r.clearBoard(); }, true},
        {"new line", [](BoardRenderer& r) { r.addRubberBandLine(0, 700, 999, 700); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PixelFixture f;
        ImageCanvas otherCanvas(QSize(1000, 750));
        BoardRenderer other(f.doc, otherCanvas, f.client);
        const QImage blank = f.canvas.image().copy();
        ASSERT_TRUE(f.renderer.addRubberBandLine(0, 100, 999, 100));
        ASSERT_TRUE(f.renderer.holdsRubberBand());
        EXPECT_FALSE(other.holdsRubberBand());

        // The erase empties the shared list, so it must also reach into the first window and
        // invert the lines there. After the other two the list can hold lines again or still, and
        // the first window is compared only at the end.
        row.other(other);
        EXPECT_EQ(display::rubberBandCount > 0, row.stillListed);
        if (!row.stillListed) {
            EXPECT_EQ(f.canvas.image(), blank) << "inverted back where they were drawn";
        }
        // Row 100 is where the first window's line runs; the new line of the other window lies at
        // 700, so a dark pixel here could only come from inverting a line in the wrong window.
        for (int x = 0; x < 1000; x += 97)
            EXPECT_EQ(otherCanvas.image().pixel(x, 100) & 0xffffff, WHITE) << x;
        if (row.stillListed && other.holdsRubberBand())
            other.eraseRubberBand();
        f.renderer.eraseRubberBand();
        EXPECT_EQ(f.canvas.image(), blank);
    }
}

// Each drawing but a pen stroke first takes the preview lines away, so that
// no inverted pixels stay under it.
TEST(BoardRenderer, DrawingOverPreviewLinesRemovesThemFirstExceptForPenStrokes)
{
    struct Case {
        const char* what;
        int kind;
        bool removes;
    };
    const Case cases[] = {
        {"picture", EVENTKIND_IMAGE, true},   {"erase", EVENTKIND_ERASE, true},
        {"circle", EVENTKIND_CIRCLE, true},   {"thick circle", EVENTKIND_THICKCIRCLE, true},
        {"line", EVENTKIND_LINE, true},       {"thick line", EVENTKIND_THICKLINE, true},
        {"pen stroke", EVENTKIND_PEN, false}, {"thick pen stroke", EVENTKIND_THICKPEN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the same board with or without preview lines, then draws Event 1 over them. The
        // slanting line runs through the area of the drawing: the erase covers the pixels (350,
        // 200) to (450, 300), its diagonal. Taking the lines away after drawing would invert the
        // new pixels, and the image would differ from the plain one.
        const auto draw = [&c](PixelFixture& f, bool preview) {
            display::subWindowOn = true;
            f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 900, 600, 2);
            if (c.kind == EVENTKIND_IMAGE)
                addPicture(f, 800, 500, 300, 200, solidPicture(qRgb(0, 90, 0)));
            else
                f.add(0, c.kind, c.removes ? EVENTPHASE_DOWN : EVENTPHASE_DRAG, 700, 400, 2);
            f.renderer.clearBoard();
            if (preview) {
                f.renderer.addRubberBandLine(300, 150, 500, 350);
                f.renderer.addRubberBandLine(0, 300, 999, 300);
            }
            f.renderer.drawEvent(1);
        };
        PixelFixture plain;
        draw(plain, false);
        PixelFixture f;
        draw(f, true);
        EXPECT_EQ(display::rubberBandCount, c.removes ? 0 : 2);
        EXPECT_EQ(f.canvas.image() == plain.canvas.image(), c.removes);
    }
}

TEST(BoardRenderer, PointerEventsMoveTheCursorOnlyWhilePlayingAndInsideTheClientArea)
{
    struct Case {
        int state;
        int x, y;
        bool zoom;
        int phase;
        std::optional<std::pair<int, int>> move;
    };
    // 1000 x 750 pixels, zoom origin (500, 300).
    const std::nullopt_t none = std::nullopt;
    // A move is reported only inside 0..999 and 0..749. Unzoomed the point is halved, so 1999
    // gives 999 and 2000 is just outside, while -1 / 2 is 0 and -2 / 2 is -1. Zoomed the origin is
    // subtracted: 499 gives -1, 1499 gives 999 and 1500 gives 1000.
    const Case cases[] = {
        {DOCSTATE_PLAY, 1000, 600, false, EVENTPHASE_DOWN, std::pair{500, 300}},
        {DOCSTATE_PLAY, 1000, 600, false, EVENTPHASE_DRAG, std::pair{500, 300}},
        {DOCSTATE_PLAY, 1000, 600, false, EVENTPHASE_UP, none},
        {DOCSTATE_STOP, 1000, 600, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_RECORD, 1000, 600, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_FORWARD, 1000, 600, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_FASTBACKWARD, 1000, 600, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_PLAY, 0, 0, false, EVENTPHASE_DRAG, std::pair{0, 0}},
        {DOCSTATE_PLAY, 1999, 1499, false, EVENTPHASE_DRAG, std::pair{999, 749}},
        {DOCSTATE_PLAY, 2000, 700, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_PLAY, 700, 1500, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_PLAY, -1, 700, false, EVENTPHASE_DRAG, std::pair{0, 350}},  // truncates toward zero
        {DOCSTATE_PLAY, -2, 700, false, EVENTPHASE_DRAG, none},
        {DOCSTATE_PLAY, 499, 700, true, EVENTPHASE_DRAG, none},
        {DOCSTATE_PLAY, 1499, 1049, true, EVENTPHASE_DRAG, std::pair{999, 749}},
        {DOCSTATE_PLAY, 1500, 700, true, EVENTPHASE_DRAG, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " at " << c.x << "," << c.y << " zoom " << c.zoom
                                        << " phase " << c.phase);
        test::BoardFixture f;
        display::zoomOn = c.zoom;
        f.doc.transportState = c.state;
        f.add(0, EVENTKIND_POINTER, c.phase, c.x, c.y);
        RecordingCanvas canvas;
        RecordingClient client;
        BoardRenderer r(f.doc, canvas, client);
        r.originX = 500;
        r.originY = 300;
        r.drawEvent(0);
        EXPECT_TRUE(canvas.calls.empty());
        // Stops the case when the count is wrong, so that moves[0] is never read from an empty
        // list.
        ASSERT_EQ(client.moves.size(), c.move ? 1u : 0u);
        if (c.move) {
            EXPECT_EQ(client.moves[0], *c.move);
        }
    }
}

TEST(BoardRenderer, ClearBoardForgetsThePreviewLinesWithoutInvertingThem)
{
    test::BoardFixture f;
    RecordingCanvas canvas;
    RecordingClient client;
    BoardRenderer r(f.doc, canvas, client);
    r.addRubberBandLine(1, 2, 3, 4);
    // Forgets the call that drew the preview line, so that a single fill remains to be found:
    // inverting the line before whitening the window would add a second call.
    canvas.calls.clear();
    r.clearBoard();
    EXPECT_EQ(display::rubberBandCount, 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].op, "fill");
    EXPECT_EQ((std::array{canvas.calls[0].a, canvas.calls[0].b, canvas.calls[0].c, canvas.calls[0].d}),
              (std::array{0, 0, 32000, 32000}));
}

TEST(BoardRenderer, DamagedEventsAreDrawnOrSkippedWithoutFaults)
{
    PixelFixture f;
    display::subWindowOn = true;
    const int extremes[] = {INT_MIN, -1000000, INT_MAX, 1000000000};
    for (int v : extremes) {
        // A plain minus would overflow for INT_MIN, so the opposite coordinate comes from sub32.
        // Pairs of v and m put the two points of a shape as far apart as an int allows, where
        // differences and radii no longer fit in one.
        const int m = sub32(0, v);
        f.add(0, EVENTKIND_PEN, EVENTPHASE_DOWN, v, m);
        f.add(0, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, m, v);
        f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, v, v);
        f.add(0, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, m, v);
        f.add(0, EVENTKIND_ERASE, EVENTPHASE_DOWN, m, m);
        f.add(0, EVENTKIND_LINE, EVENTPHASE_DOWN, v, 0, 57);  // no such colour: nothing
        f.add(0, 8, EVENTPHASE_DOWN, 5, 5);
        f.add(0, 99, EVENTPHASE_DRAG, 5, 5);
        addPicture(f, v, v, m, v, solidPicture(qRgb(1, 2, 3)));
    }
    // A huge circle round the middle of the board, and a huge picture over it.
    f.add(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1000 + 1000000000, 750);
    f.add(0, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1000, 750);
    addPicture(f, -1000000000, -1000000000, INT_MAX, INT_MAX, solidPicture(qRgb(1, 2, 3)));
    // No setImage here, so the Event has no picture at all, not even a null one.
    Event noPicture;
    noPicture.kind = EVENTKIND_IMAGE;
    noPicture.phase = EVENTPHASE_DOWN;
    noPicture.width = 100;
    noPicture.height = 100;
    f.board().append(noPicture);
    f.drawAll();
    // Both ends at the limits of int: stepping one past either of them would overflow. Nothing is
    // compared afterwards; the test passes by getting to its end.
    f.renderer.renderRange(INT_MIN, INT_MAX);
    SUCCEED();
}

// The colour itself has to be checked, not just the index of the pen: a line takes pen 10 +
// colour, and colour 10 gives 20, a pen that exists but belongs to the thick row.
TEST(BoardRenderer, ALineInAColourOutsideThePaletteDrawsNothing)
{
    PixelFixture f;
    f.add(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 0, 0, 10);
    f.add(0, EVENTKIND_LINE, EVENTPHASE_DOWN, 2000, 1500, 10);
    f.add(0, EVENTKIND_PEN, EVENTPHASE_DRAG, 0, 1500, -1);
    f.drawAll();
    // Nothing has whitened the canvas before, so this also counts on a new ImageCanvas starting
    // out white.
    EXPECT_TRUE(f.allWhite());
}

}  // namespace
}  // namespace mirvane
