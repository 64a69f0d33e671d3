#include "export/exportjob.h"
#include "view/statusline.h"
#include "viewfakes.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

using test::ViewFixture;
using test::ViewWindow;

QString statusAfterBeat(ViewFixture& f)
{
    f.beat();
    return f.first().host.status;
}

TEST(ViewStatus, ANewBoardStoppedWithTheBlackPen)
{
    ViewFixture f;
    EXPECT_EQ(statusAfterBeat(f), "0.0/0.0 stopped (pen, black)");
}

TEST(ViewStatus, StoppedInTheMiddleWithTheThickPenInRed)
{
    ViewFixture f;
    f.addSoundTo(0, 456);
    f.keys({KEY_TO_END, KEY_F1 + 1, KEY_DIGIT_1 + 1, KEY_TO_BEGINNING, KEY_F});
    f.clock.advance(4'100);
    f.beat();
    f.key(KEY_S);
    EXPECT_EQ(statusAfterBeat(f), "12.3/45.6 stopped (thick pen, red)");
}

TEST(ViewStatus, RecordingASeriesOfSegmentsInBlue)
{
    ViewFixture f;
    f.addSoundTo(0, 456);
    f.first().host.lineDialog.answer = LineSegmentOptions{1, 0, 0, 0};
    f.keys({KEY_TO_END, KEY_F1 + 2, KEY_DIGIT_1 + 3, KEY_R});
    EXPECT_EQ(statusAfterBeat(f), "45.6/45.6 recording (poly-segment, blue)");
}

TEST(ViewStatus, PlayingShowsNoToolAndThePointerNoColour)
{
    ViewFixture f;
    f.addSoundTo(0, 456);
    f.key(KEY_P);
    f.backend.completeOutput(30);
    EXPECT_EQ(statusAfterBeat(f), "3.0/45.6 playing");
    f.keys({KEY_TO_END, KEY_F7});
    EXPECT_EQ(statusAfterBeat(f), "45.6/45.6 stopped (pointer)");
}

TEST(ViewStatus, LinesForEveryToolAndState)
{
    struct Row {
        int state;
        int mode;
        int series;
        const char* text;
    };
    const Row rows[] = {
        {DOCSTATE_STOP, EVENTKIND_THICKLINE, 0, "1.2/3.4 stopped (thick segment, green)"},
        {DOCSTATE_STOP, EVENTKIND_THICKLINE, 1, "1.2/3.4 stopped (poly-thick segment, green)"},
        {DOCSTATE_RECORD, EVENTKIND_CIRCLE, 1, "1.2/3.4 recording (circle)"},
        {DOCSTATE_STOP, EVENTKIND_GRID, 1, "1.2/3.4 stopped (grid)"},
        {DOCSTATE_STOP, EVENTKIND_ERASE, 1, "1.2/3.4 stopped (erase rectangle)"},
        {DOCSTATE_STOP, EVENTKIND_IMAGE, 1,
         "1.2/3.4 stopped (insert image --- click on upper-left and lower-right corners)"},
        {DOCSTATE_BACKWARD, EVENTKIND_PEN, 1, "1.2/3.4 fast backward"},
        {DOCSTATE_FASTBACKWARD, EVENTKIND_PEN, 1, "1.2/3.4 really fast backward"},
        {DOCSTATE_FORWARD, EVENTKIND_PEN, 1, "1.2/3.4 fast forward"},
        {DOCSTATE_FASTFORWARD, EVENTKIND_PEN, 1, "1.2/3.4 really fast forward"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(statusLine(12, 34, row.state, row.mode, row.series, 3), row.text);
}

TEST(ViewStatus, TheExportLineGivesTheShareDoneAndTheBoardOfAll)
{
    struct Row {
        const char* format;
        ExportProgress progress;  // board, boards, frame, frames
        const char* text;
    };
    const Row rows[] = {
        {"SWF", {0, 6, 0, 200}, "Exporting to SWF: 0%, board 1 of 6. ESC=Cancel"},
        {"SWF", {2, 6, 82, 200}, "Exporting to SWF: 41%, board 3 of 6. ESC=Cancel"},
        {"MP4", {5, 6, 200, 200}, "Exporting to MP4: 100%, board 6 of 6. ESC=Cancel"},
        // Before the job has measured anything, and a board past the last, read sensibly.
        {"WebM", {0, 0, 0, 0}, "Exporting to WebM: 0%, board 1 of 1. ESC=Cancel"},
        {"SWF", {6, 6, 199, 200}, "Exporting to SWF: 99%, board 6 of 6. ESC=Cancel"},
        // Frames of a lecture too long for 32 bits of percent arithmetic.
        {"SWF", {1, 2, 3'000'000'000LL, 4'000'000'000LL}, "Exporting to SWF: 75%, board 2 of 2. ESC=Cancel"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exportProgressLine(row.format, row.progress), row.text);
}

TEST(ViewStatus, TheStatusSelectsTheSoundOfTheWindowsBoard)
{
    ViewFixture f;
    f.view().onCommand(CMD_INSERT_BOARD);
    f.addSoundTo(1, 25);
    f.addSoundTo(0, 5);
    ASSERT_EQ(f.doc.audio->getCurrentBoard(), 0);
    f.window(1).view.focusGained();
    f.doc.audio->selectBoard(0);
    EXPECT_EQ(statusAfterBeat(f), "");
    EXPECT_EQ(f.window(1).host.status, "0.0/2.5 stopped (pen, black)");
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 1);
}

TEST(ViewStatus, TheTitleIsTheLecturesAndTheBoardNumberFromOne)
{
    ViewFixture f;
    EXPECT_EQ(f.first().host.title, "Untitled / Board 1");
    f.doc.title = "T";
    f.view().onCommand(CMD_INSERT_BOARD);
    f.view().onCommand(CMD_INSERT_BOARD);
    EXPECT_EQ(f.window(2).host.title, "T / Board 3");
}

TEST(ViewStatus, PercentSignsInTheLecturesNameStayAsTheyAre)
{
    struct Row {
        const char* lecture;
        const char* title;
    };
    const Row rows[] = {
        {"week%1.lec", "week%1.lec / Board 1"},
        {"a%2b.lec", "a%2b.lec / Board 1"},
        {"100%.lec", "100%.lec / Board 1"},
    };
    for (const Row& row : rows) {
        ViewFixture f;
        f.doc.title = row.lecture;
        f.first().host.repaintNow();
        EXPECT_EQ(f.first().host.title.toStdString(), row.title);
    }
}

TEST(ViewZoom, ZoomAndSubWindowRepaintOnlyTheCommandingWindow)
{
    ViewFixture f;
    f.view().onCommand(CMD_INSERT_BOARD);
    ViewWindow& other = f.window(1);
    ViewWindow& mine = f.window(0);
    const int otherRepaints = other.host.repaints;
    const int myRepaints = mine.host.repaints;
    mine.view.handleKey(KEY_RIGHT);  // zoom off: the origin stays
    mine.view.onCommand(CMD_TOGGLE_ZOOM);
    EXPECT_TRUE(display::zoomOn);
    mine.view.onCommand(CMD_TOGGLE_SUBWINDOW);
    EXPECT_TRUE(display::subWindowOn);
    EXPECT_EQ(mine.host.repaints, myRepaints + 2);
    EXPECT_EQ(other.host.repaints, otherRepaints);
    // The overview's frame is drawn by the repaint.
    EXPECT_TRUE(mine.inked(999, 562));
    EXPECT_FALSE(other.inked(999, 562));
}

TEST(ViewZoom, ScrollingIsClampedToTheBoard)
{
    ViewFixture f;
    f.first().resize(QSize(900, 600));
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i) {
        f.key(KEY_RIGHT);
        xs.push_back(f.view().originX());
    }
    EXPECT_EQ(xs, (std::vector<int>{300, 600, 900, 1100}));
    f.key(KEY_LEFT);
    EXPECT_EQ(f.view().originX(), 800);
    std::vector<int> ys;
    for (int i = 0; i < 5; ++i) {
        f.key(KEY_DOWN);
        ys.push_back(f.view().originY());
    }
    EXPECT_EQ(ys, (std::vector<int>{200, 400, 600, 800, 900}));
    for (int i = 0; i < 5; ++i)
        f.key(KEY_UP);
    EXPECT_EQ(f.view().originY(), 0);

    // A zoom toggle puts the origin back.
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    EXPECT_EQ(f.view().originX(), 0);

    f.first().resize(QSize(2100, 600));
    f.key(KEY_RIGHT);
    EXPECT_EQ(f.view().originX(), 0);
}

TEST(ViewZoom, ZoomedTheBoardIsDrawnOneToOneFromTheOrigin)
{
    ViewFixture f;
    f.view().onCommand(CMD_TOGGLE_ZOOM);
    f.stroke({400, 100}, {600, 100});  // board 400..600 at zoom 1:1
    f.key(KEY_RIGHT);                  // origin 333
    EXPECT_EQ(f.view().originX(), 333);
    EXPECT_TRUE(f.first().inked(150, 100));
    EXPECT_FALSE(f.first().inked(500, 100));
}

}  // namespace
}  // namespace mirvane
