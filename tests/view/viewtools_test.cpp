#include "viewfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace mirvane {
namespace {

using test::ViewFixture;

std::vector<int> kindsOf(const Board& board)
{
    std::vector<int> kinds;
    for (int i = 0; i < board.count(); ++i)
        kinds.push_back(board[i].kind * 10 + board[i].phase);
    return kinds;
}

// The preview lines inverted by the last tick.
std::vector<RubberBandLine> previewAfterBeat(ViewFixture& f)
{
    f.first().canvas.inverted.clear();
    f.beat();
    return f.first().canvas.inverted;
}

TEST(ViewTools, TheDialogsOpenWithTheStartValuesThenTheLastOnesAndCancelStillSelectsTheTool)
{
    ViewFixture f;
    test::FakeViewHost& host = f.first().host;
    host.lineDialog.answer = LineSegmentOptions{2, 1, 2, 1};
    host.circle.answer = CircleOptions{1, 25, 1};
    host.grid.answer = GridOptions{3, 4, 1, 7};
    f.keys({KEY_F1 + 2, KEY_F1 + 3, KEY_F1 + 4});
    EXPECT_EQ(host.lineDialog.given.at(0), LineSegmentOptions{});
    EXPECT_EQ(host.circle.given.at(0), CircleOptions{});
    EXPECT_EQ(host.grid.given.at(0), GridOptions{});
    EXPECT_EQ(f.doc.gridRows, 3);
    EXPECT_EQ(f.doc.gridColumns, 4);
    EXPECT_EQ(f.doc.latticeRadius, 7);
    EXPECT_EQ(f.doc.fixedRadius, 25);
    EXPECT_EQ(f.doc.circleThick, 1);

    // A start point waits; Cancel on the dialog keeps the options and drops the point.
    host.lineDialog.accept = false;
    host.lineDialog.answer = LineSegmentOptions{};
    f.key(KEY_F1 + 2);
    f.view().mousePress(100, 100);
    f.view().mouseRelease(100, 100);
    ASSERT_EQ(f.doc.seriesIdle, 0);
    f.key(KEY_F1 + 2);
    EXPECT_EQ(host.lineDialog.given.back(), (LineSegmentOptions{2, 1, 2, 1}));
    EXPECT_EQ(tooloptions::lastLineSegment, (LineSegmentOptions{2, 1, 2, 1}));
    EXPECT_EQ(f.doc.mode, EVENTKIND_THICKLINE);
    EXPECT_EQ(f.doc.series, 1);
    EXPECT_EQ(f.doc.closed, 1);
    EXPECT_EQ(f.doc.arrowheads, 1);
    EXPECT_EQ(f.doc.alignment, 2);
    EXPECT_EQ(f.doc.alignmentChosen, 2);
    EXPECT_EQ(f.doc.seriesIdle, 1);
}

TEST(ViewTools, LastUsedValuesAreSharedByEveryLecture)
{
    ViewFixture f;
    f.first().host.circle.answer = CircleOptions{1, 40, 0};
    f.key(KEY_F1 + 3);

    test::ViewDocHost otherHost{f.clock};
    CScribbleDoc other{otherHost, otherHost, &f.backend};
    otherHost.bind(other);
    other.onNewDocument();
    otherHost.createBoardWindow();
    CScribbleView& view = otherHost.windows.front()->view;
    view.handleKey(KEY_F1 + 3);
    EXPECT_EQ(otherHost.windows.front()->host.circle.given.at(0), (CircleOptions{1, 40, 0}));
    EXPECT_EQ(other.fixedRadius, 40);
    otherHost.windows.clear();
}

TEST(ViewTools, ToolsAndColoursChangeOnlyWhileDrawingIsAllowed)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.keys({KEY_F1 + 1, KEY_DIGIT_1 + 2, KEY_F1 + 2});
    EXPECT_EQ(f.doc.mode, EVENTKIND_PEN);
    EXPECT_EQ(f.doc.color, 1);
    EXPECT_TRUE(f.first().host.lineDialog.given.empty());
    f.key(KEY_TO_END);
    f.keys({KEY_F1 + 1, KEY_DIGIT_1 + 2});
    EXPECT_EQ(f.doc.mode, EVENTKIND_THICKPEN);
    EXPECT_EQ(f.doc.color, 3);
}

TEST(ViewTools, APenClickRecordsAZeroLengthDragAndTheReleaseClosesTheAction)
{
    ViewFixture f;
    f.view().mousePress(200, 100);
    EXPECT_TRUE(f.first().host.captured);
    f.view().mouseRelease(200, 100);
    EXPECT_FALSE(f.first().host.captured);
    const std::vector<int> expected = {EVENTKIND_PEN * 10 + EVENTPHASE_DOWN, EVENTKIND_PEN * 10 + EVENTPHASE_DRAG,
                                       EVENTKIND_PEN * 10 + EVENTPHASE_UP, EVENTKIND_ENDMARK * 10};
    EXPECT_EQ(kindsOf(f.board()), expected);
    EXPECT_EQ(f.board()[0].x, 400);
    EXPECT_EQ(f.board()[0].y, 200);
}

TEST(ViewTools, DragsRecordOnlyForPensAndThePointerAndOnlyWithTheButtonHeld)
{
    ViewFixture f;
    f.view().mouseMove(300, 300);
    EXPECT_EQ(f.board().count(), 0) << "no button held";
    f.stroke({100, 100}, {300, 100});
    EXPECT_TRUE(f.first().inked(200, 100));
    const int afterPen = f.board().count();

    f.key(KEY_F1 + 5);  // erase rectangle: a drag between its corners records nothing
    f.view().mousePress(100, 400);
    f.view().mouseMove(200, 450);
    EXPECT_EQ(f.board().count(), afterPen);
}

TEST(ViewTools, WhilePlayingTheMouseRecordsNothingButIsStillCaptured)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_P);
    f.view().mousePress(100, 100);
    EXPECT_TRUE(f.first().host.captured);
    f.view().mouseMove(200, 100);
    f.view().mouseRelease(200, 100);
    EXPECT_FALSE(f.first().host.captured);
    EXPECT_EQ(f.board().count(), 0);
}

TEST(ViewTools, AClientAreaWithoutSizeDropsTheInput)
{
    ViewFixture f;
    f.first().resize(QSize(0, 0));
    f.stroke({0, 0}, {0, 0});
    EXPECT_EQ(f.board().count(), 0);
    EXPECT_FALSE(f.first().host.captured);
    // Zoomed, a pixel is a board unit and needs no size.
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    f.stroke({5, 6}, {5, 6});
    ASSERT_GT(f.board().count(), 0);
    EXPECT_EQ(f.board()[0].x, 5);
}

TEST(ViewTools, AFixedRadiusCircleIsDrawnAtTheClick)
{
    ViewFixture f;
    f.first().host.circle.answer = CircleOptions{1, 10, 0};
    f.key(KEY_F1 + 3);
    f.view().mousePress(500, 375);
    // Radius 2 x 10 board units = 10 pixels at half scale, in the box 490..509.
    EXPECT_TRUE(f.first().inked(490, 375));
    EXPECT_TRUE(f.first().inked(509, 375));
    EXPECT_FALSE(f.first().inked(500, 375));
    f.view().mouseRelease(500, 375);
    EXPECT_EQ(f.board()[f.board().count() - 1].kind, EVENTKIND_ENDMARK);
}

TEST(ViewTools, AClickToDetermineCircleShowsAnOctagonFromTheCentreToTheCursor)
{
    ViewFixture f;
    f.key(KEY_F1 + 3);
    f.view().mousePress(500, 375);
    f.view().mouseRelease(500, 375);
    EXPECT_FALSE(f.first().inked(500, 375)) << "the first click draws nothing";
    EXPECT_EQ(f.doc.circleIdle, 0);
    f.first().host.cursor = QPoint(530, 415);  // r = 50, o = 35
    const std::vector<RubberBandLine> expected = {
        {550, 375, 535, 410}, {535, 410, 500, 425}, {500, 425, 465, 410}, {465, 410, 450, 375},
        {450, 375, 465, 340}, {465, 340, 500, 325}, {500, 325, 535, 340}, {535, 340, 550, 375}};
    EXPECT_EQ(previewAfterBeat(f), expected);
    EXPECT_TRUE(f.view().isEnabled(CMD_CANCEL_PENDING));

    // The next tick first inverts the old octagon back.
    f.first().host.cursor = QPoint(500, 375);
    const std::vector<RubberBandLine> next = previewAfterBeat(f);
    ASSERT_EQ(next.size(), 16u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), next.begin()));

    // The second click records the circle and the preview goes.
    f.view().mousePress(550, 375);
    f.view().mouseRelease(550, 375);
    EXPECT_EQ(display::rubberBandCount, 0);
    EXPECT_TRUE(f.first().inked(450, 375));
    EXPECT_TRUE(f.first().inked(549, 375));
}

TEST(ViewTools, TheRubberBandOfASegmentSnapsToTheStartForVerticalAndHorizontalAlignment)
{
    struct Row {
        int alignment;
        RubberBandLine line;
    };
    for (const Row& row : {Row{0, {100, 100, 300, 400}}, Row{1, {100, 100, 100, 400}}, Row{2, {100, 100, 300, 100}}}) {
        ViewFixture f;
        f.first().host.lineDialog.answer = LineSegmentOptions{0, 0, row.alignment, 0};
        f.key(KEY_F1 + 2);
        f.view().mousePress(100, 100);
        f.view().mouseRelease(100, 100);
        f.first().host.cursor = QPoint(300, 400);
        EXPECT_EQ(previewAfterBeat(f), std::vector<RubberBandLine>{row.line}) << row.alignment;
    }
}

TEST(ViewTools, ThePicturePreviewMarksTheBottomEdgeAtThePicturesProportions)
{
    ViewFixture f;
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    f.doc.pendingImage = std::make_shared<QImage>(200, 100, QImage::Format_RGB32);
    f.doc.pendingImage->fill(Qt::red);
    f.doc.modeBeforeImage = f.doc.mode;
    f.doc.mode = EVENTKIND_IMAGE;
    f.doc.cornerIdle = 1;
    f.view().mousePress(100, 100);
    f.view().mouseRelease(100, 100);
    f.first().host.cursor = QPoint(300, 400);
    const std::vector<RubberBandLine> expected = {{100, 100, 300, 100}, {100, 100, 100, 400}, {300, 400, 300, 100},
                                                  {300, 400, 100, 400}, {100, 100, 300, 175}, {300, 100, 100, 175}};
    EXPECT_EQ(previewAfterBeat(f), expected);

    // The second corner places the picture and the release brings the pen back.
    f.view().mousePress(300, 400);
    f.view().mouseRelease(300, 400);
    EXPECT_EQ(f.first().pixel(200, 250), 0xff0000u);
    EXPECT_EQ(f.doc.mode, EVENTKIND_PEN);
}

TEST(ViewTools, WithNothingPendingATickOnlyErasesTheOldPreview)
{
    ViewFixture f;
    f.key(KEY_F1 + 5);
    f.view().mousePress(100, 100);
    f.view().mouseRelease(100, 100);
    f.first().host.cursor = QPoint(200, 200);
    ASSERT_EQ(previewAfterBeat(f).size(), 4u);
    f.key(KEY_ESCAPE);
    EXPECT_FALSE(f.view().isEnabled(CMD_CANCEL_PENDING));
    EXPECT_EQ(previewAfterBeat(f).size(), 4u);
    EXPECT_EQ(display::rubberBandCount, 0);
    for (int y = 100; y <= 200; ++y)
        EXPECT_FALSE(f.first().inked(100, y)) << y;
}

// --- A shape waiting for its next click belongs to the window that started it.

// Board 0's window A and board 1's window B, A with the focus; board 1 holds
// a line, so that a preview there would have a start point of its own.
struct TwoWindows : ViewFixture {
    TwoWindows()
    {
        view().onCommand(CMD_INSERT_BOARD);
        test::addLine(doc.boards[1], 0, {500, 500}, {700, 500});
        b().host.repaintNow();
        moveFocus(b(), a());
    }
    test::ViewWindow& a() { return window(0); }
    test::ViewWindow& b() { return window(1); }
    // As the board widget does: the window that had the keys lets go, the new one takes them.
    void moveFocus(test::ViewWindow& from, test::ViewWindow& to)
    {
        from.view.focusLost();
        to.view.focusGained();
    }
    void click(test::ViewWindow& w, QPoint p)
    {
        w.view.mousePress(p.x(), p.y());
        w.view.mouseRelease(p.x(), p.y());
    }
    // Inverted preview lines of one tick of the focused window.
    std::vector<RubberBandLine> beatInverting(test::ViewWindow& w)
    {
        w.canvas.inverted.clear();
        beat();
        return w.canvas.inverted;
    }
    bool showsItsBoard(test::ViewWindow& w)
    {
        const int board = w.view.boardIndex();
        const QImage shown = w.canvas.image().copy();
        return test::differingPixels(shown, test::freshReplay(doc, board, p(board), shown.size())) == 0;
    }
};

struct PendingCase {
    const char* name;
    std::function<void(TwoWindows&)> start;  // in window A
};

void PrintTo(const PendingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PendingShapeTest : public testing::TestWithParam<PendingCase> {};

TEST_P(PendingShapeTest, LeavingTheWindowErasesThePreviewAndNoOtherWindowContinuesTheShape)
{
    TwoWindows f;
    GetParam().start(f);
    f.a().host.cursor = QPoint(300, 400);
    ASSERT_FALSE(f.beatInverting(f.a()).empty()) << "the preview follows the mouse";

    f.moveFocus(f.a(), f.b());
    EXPECT_FALSE(f.doc.shapePending(0));
    EXPECT_TRUE(f.showsItsBoard(f.a())) << "no preview is left in the window that started the shape";

    f.b().host.cursor = QPoint(600, 300);
    EXPECT_TRUE(f.beatInverting(f.b()).empty()) << "nothing is inverted into the other window";
    const int before = f.board(1).count();
    f.click(f.b(), {600, 300});
    // A first click only remembers its point, or starts a segment.
    for (int i = before; i < f.board(1).count(); ++i) {
        const Event& e = f.board(1)[i];
        EXPECT_TRUE(e.phase != EVENTPHASE_DOWN || e.kind == EVENTKIND_LINESTART)
            << "event " << i << " of kind " << e.kind << " continues a shape from elsewhere";
    }
    EXPECT_TRUE(f.showsItsBoard(f.b()));

    f.moveFocus(f.b(), f.a());
    f.beat();
    EXPECT_TRUE(f.showsItsBoard(f.a()));
    EXPECT_TRUE(f.showsItsBoard(f.b()));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PendingShapeTest,
    testing::Values(
        PendingCase{"SegmentStart",
                    [](TwoWindows& f) {
                        f.a().host.lineDialog.answer = LineSegmentOptions{0, 0, 0, 0};
                        f.key(KEY_F1 + 2);
                        f.click(f.a(), {100, 100});
                    }},
        PendingCase{"OpenSeries",
                    [](TwoWindows& f) {
                        f.a().host.lineDialog.answer = LineSegmentOptions{1, 0, 0, 0};
                        f.key(KEY_F1 + 2);
                        f.click(f.a(), {100, 100});
                        f.click(f.a(), {300, 100});
                    }},
        PendingCase{"CircleCentre",
                    [](TwoWindows& f) {
                        f.key(KEY_F1 + 3);
                        f.click(f.a(), {400, 300});
                    }},
        PendingCase{"EraseCorner",
                    [](TwoWindows& f) {
                        f.key(KEY_F1 + 5);
                        f.click(f.a(), {100, 100});
                    }},
        PendingCase{"GridCorner",
                    [](TwoWindows& f) {
                        f.key(KEY_F1 + 4);
                        f.click(f.a(), {100, 100});
                    }},
        PendingCase{"PictureCorner",
                    [](TwoWindows& f) {
                        f.doc.pendingImage = std::make_shared<QImage>(200, 100, QImage::Format_RGB32);
                        f.doc.pendingImage->fill(Qt::red);
                        f.doc.modeBeforeImage = f.doc.mode;
                        f.doc.mode = EVENTKIND_IMAGE;
                        f.doc.cornerIdle = 1;
                        f.click(f.a(), {100, 100});
                    }}),
    [](const testing::TestParamInfo<PendingCase>& info) { return info.param.name; });

// A closed series is finished as Escape finishes it: closed back to its first
// point on its own board, whichever window makes it end.
TEST(ViewTools, AClosedSeriesEndsClosedOnItsOwnBoard)
{
    struct Row {
        const char* name;
        std::function<void(TwoWindows&)> end;
    };
    const Row rows[] = {{"focus leaves", [](TwoWindows& f) { f.moveFocus(f.a(), f.b()); }},
                        {"the other window repaints", [](TwoWindows& f) { f.b().host.repaintNow(); }}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoWindows f;
        f.a().host.lineDialog.answer = LineSegmentOptions{2, 0, 0, 0};
        f.key(KEY_F1 + 2);
        for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)})
            f.click(f.a(), p);
        const std::vector<int> otherBoard = kindsOf(f.board(1));
        row.end(f);
        EXPECT_EQ(f.doc.seriesIdle, 1);
        EXPECT_EQ(kindsOf(f.board(1)), otherBoard) << "nothing is added to the other board";
        const Board& own = f.board(0);
        ASSERT_GE(own.count(), 3);
        EXPECT_EQ(own[own.count() - 1].kind, EVENTKIND_ENDMARK);
        EXPECT_EQ(own[own.count() - 3].kind, EVENTKIND_LINE);
        EXPECT_EQ(own[own.count() - 3].x, 200);
        EXPECT_EQ(own[own.count() - 3].y, 200) << "closed back to the first point";
        EXPECT_TRUE(f.showsItsBoard(f.a()));
        EXPECT_TRUE(f.showsItsBoard(f.b()));
    }
}

}  // namespace
}  // namespace mirvane
