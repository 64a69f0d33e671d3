/*
 * Drives CScribbleDoc through a fake host that stands in for windows, messages, the modified flag
 * and the timer, and checks how boards, sound, play heads and windows stay in step. Most board
 * tests start from a Lecture whose contents are numbered by board, so a board that moved can be
 * recognised by its values at its new index. The audio manager has one selected board, and both
 * addSound and soundOf change it, so a check on the current board must come before any sound is
 * read. The timer tests use two documents at once, because the document that holds the timer is
 * shared by the whole class.
 */
#include "fakehosts.h"
#include "soundfill.h"

#include <gtest/gtest.h>

#include <functional>

namespace mirvane {
namespace {

using test::addSound;
using test::DocFixture;
using test::FakeHost;
using test::soundOf;

// Only kind and x are set. The tests tell Events apart by x, and the kind keeps them from being
// taken for a pen stroke.
Event marker(int x)
{
    Event e;
    e.kind = EVENTKIND_ENDMARK;
    e.x = x;
    return e;
}

// Boards 0..n-1 with windows; board b holds b+1 Events and b+2 frames of sound
// valued 100*b, and its play head at b.
struct Lecture : DocFixture {
    explicit Lecture(int n)
    {
        // All boards are inserted before any is filled, each one after the last, so no insertion
        // has contents to move. A new document already has board 0, hence the start at 1.
        for (int b = 1; b < n; ++b)
            doc.insertBoard(b - 1);
        for (int b = 0; b < n; ++b) {
            for (int i = 0; i <= b; ++i)
                doc.boards[b].append(marker(100 * b + i));
            // Leaves board b selected in the audio manager, so after construction the last board
            // is the current one. The cast holds for the few boards used here; 100 * b would pass
            // the 16-bit range from b = 328 on.
            addSound(*doc.audio, b, b + 2, static_cast<std::int16_t>(100 * b));
            doc.boardPosition[b] = b;
        }
    }
    // An empty board gives -1, which no marker can be mistaken for because their x values start at
    // 0. Lecture(3) gives 0, 100, 200.
    std::vector<int> firstXs() const
    {
        std::vector<int> xs;
        for (int b = 0; b < doc.boardCount; ++b)
            xs.push_back(doc.boards[b].isEmpty() ? -1 : doc.boards[b][0].x);
        return xs;
    }
};

TEST(ScribbleDoc, NewLectureIsOneEmptyBoardStoppedInBlackPen)
{
    DocFixture f;
    EXPECT_EQ(f.doc.boardCount, 1);
    EXPECT_TRUE(f.doc.boards[0].isEmpty());
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.mode, EVENTKIND_PEN);
    EXPECT_EQ(f.doc.modeBeforeImage, EVENTKIND_PEN);
    EXPECT_EQ(f.doc.color, 1);
    EXPECT_EQ(f.doc.boardPosition[0], 0);
    EXPECT_EQ(f.doc.audio->getCapacity(), 72000);
    EXPECT_EQ(f.doc.series, 1);
    EXPECT_EQ(f.doc.seriesIdle, 1);
    EXPECT_EQ(f.doc.closed, 1);
    EXPECT_EQ(f.doc.focusBoard, 0);  // the first window took the focus on its first paint
    EXPECT_EQ(f.doc.pens[13], (Pen{0x00d200, 3, false}));
}

TEST(ScribbleDoc, InitPensResetsTransportToolAndColour)
{
    DocFixture f;
    // Each value is first moved away from its default, since a new document already has the
    // defaults and an initPens that did nothing would pass otherwise.
    f.doc.transportState = DOCSTATE_PLAY;
    f.doc.mode = EVENTKIND_CIRCLE;
    f.doc.color = 7;
    f.doc.pens[0].width = 99;
    f.doc.initPens();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.mode, EVENTKIND_PEN);
    EXPECT_EQ(f.doc.color, 1);
    EXPECT_EQ(f.doc.pens[0].width, 1);
}

TEST(ScribbleDoc, InsertingAfterBoardZeroOfThreeMovesTheLaterBoardsUp)
{
    Lecture l(3);
    ASSERT_EQ(l.firstXs(), (std::vector<int>{0, 100, 200}));
    ASSERT_TRUE(l.doc.insertBoard(0));
    EXPECT_EQ(l.doc.boardCount, 4);
    // The new board takes index 1 and is empty, hence -1; the old boards 1 and 2 are now 2 and 3.
    EXPECT_EQ(l.firstXs(), (std::vector<int>{0, -1, 100, 200}));
    // Sound and play heads travel with their boards.
    EXPECT_EQ(soundOf(*l.doc.audio, 2), (std::vector<std::int16_t>{100, 100, 100}));
    EXPECT_EQ(soundOf(*l.doc.audio, 1), (std::vector<std::int16_t>{}));
    // Old board 2 had its play head at 2 and now sits at index 3. The new board must start at 0
    // and not inherit the head of the board it pushed up.
    EXPECT_EQ(l.doc.boardPosition[3], 2);
    EXPECT_EQ(l.doc.boardPosition[1], 0);
    // Every board has exactly one window.
    for (int b = 0; b < 4; ++b)
        EXPECT_NE(l.host.windowOf(b), nullptr) << b;
    // The focus moves to the inserted board, and the focused board number and window must agree.
    EXPECT_EQ(l.doc.focusBoard, 1);
    EXPECT_EQ(l.doc.focusView, l.host.windowOf(1));
}

TEST(ScribbleDoc, InsertionIsRefusedAtOneHundredBoards)
{
    DocFixture f;
    for (int b = 1; b < MAX_BOARDS; ++b)
        ASSERT_TRUE(f.doc.insertBoard(b - 1));
    EXPECT_EQ(f.doc.boardCount, MAX_BOARDS);
    // Tried in the middle, so the refusal depends on the number of boards and not on the position.
    EXPECT_FALSE(f.doc.insertBoard(50));
    EXPECT_EQ(f.doc.boardCount, MAX_BOARDS);
    // A refused insertion must not leave a window without a board behind it.
    EXPECT_EQ(f.host.windows.size(), 100u);
}

TEST(ScribbleDoc, SwappingExchangesEventsPositionsAndSoundAndTwiceRestores)
{
    Lecture l(3);
    // Kept in a variable because windows are looked up by index: after the swap windowOf(0) is the
    // other window, while w0 has followed its board to index 1.
    auto* w0 = l.host.windowOf(0);
    w0->swapWithNext();
    EXPECT_EQ(l.firstXs(), (std::vector<int>{100, 0, 200}));
    EXPECT_EQ(l.doc.boardPosition[0], 1);
    EXPECT_EQ(l.doc.boardPosition[1], 0);
    EXPECT_EQ(w0->index, 1);
    EXPECT_EQ(l.doc.focusBoard, 1);
    EXPECT_EQ(l.doc.focusView, w0);
    // Has to stand before the soundOf calls below, which select other boards.
    EXPECT_EQ(l.doc.audio->getCurrentBoard(), 1);
    EXPECT_EQ(soundOf(*l.doc.audio, 0), (std::vector<std::int16_t>{100, 100, 100}));
    EXPECT_EQ(soundOf(*l.doc.audio, 1), (std::vector<std::int16_t>{0, 0}));

    // This is the window that came down from index 1. Swapping from index 0 again exchanges the
    // same pair, so everything returns to its first place.
    l.host.windowOf(0)->swapWithNext();
    EXPECT_EQ(l.firstXs(), (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(soundOf(*l.doc.audio, 0), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(l.doc.boardPosition[0], 0);
}

TEST(ScribbleDoc, SwapBeyondTheLastBoardDoesNothing)
{
    Lecture l(2);
    // With two boards, index 1 has no next board to swap with, and -1 lies below the first.
    EXPECT_FALSE(l.doc.swapBoards(1, nullptr));
    EXPECT_FALSE(l.doc.swapBoards(-1, nullptr));
    EXPECT_EQ(l.firstXs(), (std::vector<int>{0, 100}));
}

TEST(ScribbleDoc, DeletingEmptyBoardTwoOfFourRenumbersTheBoardsAfterIt)
{
    Lecture l(4);
    l.doc.boards[2].removeAll();  // as "Kill From Current Frame Onward" at frame 0 does
    auto* closing = l.host.windowOf(2);
    ASSERT_TRUE(l.doc.deleteBoard(*closing));
    EXPECT_EQ(l.doc.boardCount, 3);
    // Old board 3 closes the gap at index 2 and brings its 4 Events, its play head at 3 and its 5
    // frames of sound valued 300.
    EXPECT_EQ(l.firstXs(), (std::vector<int>{0, 100, 300}));
    EXPECT_EQ(l.doc.boards[2].count(), 4);
    EXPECT_EQ(l.doc.boardPosition[2], 3);
    EXPECT_EQ(soundOf(*l.doc.audio, 2), (std::vector<std::int16_t>(5, 300)));
    // The deleted board's sound keeps the tag of its last number and stays.
    EXPECT_EQ(soundOf(*l.doc.audio, 3), (std::vector<std::int16_t>(4, 200)));
    EXPECT_TRUE(l.host.messages.empty());
}

TEST(ScribbleDoc, DeletingARefusesWhenTheBoardHoldsAnEventOrTheFrameStaysOpen)
{
    Lecture l(3);
    EXPECT_FALSE(l.doc.deleteBoard(*l.host.windowOf(1)));
    // Stops the test if no message came, because the next check reads the first entry.
    ASSERT_EQ(l.host.messages.size(), 1u);
    EXPECT_EQ(l.host.messages[0],
              QStringLiteral("Message|You can only delete a board if it is empty.\n"
                             "Please erase the board before deleting it."));
    EXPECT_EQ(l.doc.boardCount, 3);
    EXPECT_EQ(l.firstXs(), (std::vector<int>{0, 100, 200}));

    // With the Events gone the board itself may be deleted, so the refusal that follows can only
    // come from the host keeping the frame open.
    l.doc.boards[1].removeAll();
    l.host.allowClose = false;
    EXPECT_FALSE(l.doc.deleteBoard(*l.host.windowOf(1)));
    EXPECT_EQ(l.doc.boardCount, 3);
}

// Closing offers to save a lecture whose boards were added, removed or
// reordered; refused operations leave it unchanged.
TEST(ScribbleDoc, BoardOperationsMarkTheLectureModifiedOnlyWhenTheyHappen)
{
    // The cases below run in order on this one lecture, each starting from the boards the previous
    // one left.
    Lecture l(3);
    l.doc.boards[2].removeAll();
    // Finds the window of the first board that is empty, or not empty, as asked. Indices can't be
    // fixed because the insert and swap cases shift the boards: by the delete cases board 0 is
    // empty and board 1 holds the drawing. The search has no upper bound, so a matching board must
    // exist.
    const auto boardWhere = [](Lecture& x, bool empty) {
        int b = 0;
        while (x.doc.boards[static_cast<std::size_t>(b)].isEmpty() != empty)
            ++b;
        return x.host.windowOf(b);
    };
    const struct {
        const char* what;
        std::function<bool(Lecture&)> run;
        bool changes;
    } cases[] = {
        {"insert", [](Lecture& x) { return x.doc.insertBoard(0); }, true},
        {"swap", [](Lecture& x) { return x.doc.swapBoards(0, nullptr); }, true},
        {"swap past the end", [](Lecture& x) { return x.doc.swapBoards(x.doc.boardCount - 1, nullptr); }, false},
        {"delete a board with drawing", [&](Lecture& x) { return x.doc.deleteBoard(*boardWhere(x, false)); }, false},
        {"delete an empty board", [&](Lecture& x) { return x.doc.deleteBoard(*boardWhere(x, true)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, otherwise the mark left by an earlier change would hide what a
        // refused operation does.
        l.host.modified = false;
        EXPECT_EQ(c.run(l), c.changes);
        EXPECT_EQ(l.host.modified, c.changes);
    }
}

TEST(ScribbleDoc, SoundAloneDoesNotKeepABoardAndTheOnlyBoardAlwaysCloses)
{
    Lecture l(2);
    l.doc.boards[1].removeAll();
    EXPECT_TRUE(l.doc.deleteBoard(*l.host.windowOf(1)));  // it still has sound
    EXPECT_EQ(l.doc.boardCount, 1);

    DocFixture f;
    // The only board holds an Event, which would refuse deletion in a lecture of several boards,
    // yet here the call succeeds.
    f.doc.boards[0].append(marker(1));
    EXPECT_TRUE(f.doc.deleteBoard(*f.host.windowOf(0)));  // closes the lecture
}

TEST(ScribbleDoc, OpeningTheWindowsAfterALoadPutsEveryBoardAtItsEnd)
{
    Lecture l(3);
    // From here the document is put into the state a load leaves: contents present, no windows,
    // play heads at 0 and the next window due for board 0. The heads are cleared so that the
    // values checked at the end must come from opening the windows.
    l.doc.boardPosition.fill(0);
    l.host.windows.clear();
    l.doc.nextViewBoard = 0;
    l.doc.insertAt = -1;
    l.doc.justLoaded = true;
    l.doc.loading = true;
    l.host.createBoardWindow();  // the framework's window of board 0
    l.doc.openBoardWindows();
    EXPECT_FALSE(l.doc.justLoaded);
    EXPECT_FALSE(l.doc.loading);
    ASSERT_EQ(l.host.windows.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(l.host.windows[b]->index, b);
        // Board b has b + 2 frames of sound, so its end is b + 2: board 2 ends at 4.
        EXPECT_EQ(l.doc.boardPosition[b], b + 2);
    }
}

TEST(ScribbleDoc, OnlyTheLectureThatStartedTheTimerLastReceivesTicks)
{
    DocFixture a;
    DocFixture b;
    a.doc.startTimer();
    EXPECT_EQ(CScribbleDoc::timerDocument(), &a.doc);
    b.doc.startTimer();
    EXPECT_EQ(CScribbleDoc::timerDocument(), &b.doc);
    // The second start takes the timer over and stops it at the first lecture's own host.
    EXPECT_EQ(a.host.timerStops, 1);

    ASSERT_TRUE(b.host.timerCallback);
    b.host.timerCallback();
    EXPECT_EQ(b.host.windowOf(0)->ticks, (std::vector<int>{18}));
    EXPECT_TRUE(a.host.windowOf(0)->ticks.empty());

    b.doc.focusView = nullptr;  // no focused window: the tick does nothing
    b.host.timerCallback();
    // Still the one tick from the first callback.
    EXPECT_EQ(b.host.windowOf(0)->ticks.size(), 1u);

    // Closing any lecture stops the timer, whichever holds it.
    a.doc.onCloseDocument();
    EXPECT_EQ(CScribbleDoc::timerDocument(), nullptr);
}

TEST(ScribbleDoc, DestroyingTheTimerLectureStopsTheTimer)
{
    // Declared outside the block so that it outlives the document, whose destructor still needs
    // it, and can be examined afterwards.
    FakeHost host;
    {
        auto doc = std::make_unique<CScribbleDoc>(host, host);
        doc->startTimer();
    }
    EXPECT_EQ(CScribbleDoc::timerDocument(), nullptr);
    EXPECT_FALSE(host.timerCallback);
}

}  // namespace
}  // namespace mirvane
