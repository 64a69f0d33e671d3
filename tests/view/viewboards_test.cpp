#include "viewfakes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace mirvane {
namespace {

using test::addLine;
using test::ViewFixture;
using test::ViewWindow;

// Boards 1 .. n (as the titles number them), board b with b + 1 lines at
// y = 100 (b + 1) pixels, 3 + 2b frames of sound and its head at its end.
struct BoardsFixture : ViewFixture {
    explicit BoardsFixture(int n)
    {
        doc.title = "T";
        for (int b = 1; b < n; ++b)
            window(b - 1).view.onCommand(CMD_INSERT_BOARD);
        for (int b = 0; b < n; ++b) {
            for (int k = 0; k <= b; ++k)
                addLine(doc.boards[static_cast<std::size_t>(b)], 0, {100 + 50 * k, 100 * (b + 1)},
                        {120 + 50 * k, 100 * (b + 1)});
            addSoundTo(b, 3 + 2 * b);
            doc.boardPosition[static_cast<std::size_t>(b)] = 3 + 2 * b;
        }
        for (int b = 0; b < n; ++b)
            window(b).host.repaintNow();
        window(0).view.focusGained();
    }

    std::vector<QString> titles() const
    {
        std::vector<QString> list;
        for (int b = 0; b < doc.boardCount; ++b)
            list.push_back(host.windowOf(b) ? host.windowOf(b)->host.title : QString("none"));
        return list;
    }
    int soundOf(int b)
    {
        doc.audio->selectBoard(b);
        return doc.audio->boardChunkCount();
    }
};

TEST(ViewBoards, InsertingAfterTheFirstBoardRenumbersTheOnesBehind)
{
    BoardsFixture f(3);
    f.window(0).view.onCommand(CMD_INSERT_BOARD);
    ASSERT_EQ(f.host.windows.size(), 4u);
    EXPECT_EQ(f.titles(), (std::vector<QString>{"T / Board 1", "T / Board 2", "T / Board 3", "T / Board 4"}));
    EXPECT_EQ(f.board(1).count(), 0);
    EXPECT_EQ(f.soundOf(1), 0);
    EXPECT_EQ(f.p(1), 0);
    for (int old = 1; old <= 2; ++old) {
        EXPECT_EQ(f.board(old + 1).count(), 2 * (old + 1)) << old;
        EXPECT_EQ(f.soundOf(old + 1), 3 + 2 * old) << old;
        EXPECT_EQ(f.p(old + 1), 3 + 2 * old) << old;
    }
    EXPECT_EQ(f.doc.focusBoard, 1);
    EXPECT_EQ(f.doc.focusView, &f.window(1).view);
    EXPECT_TRUE(f.window(3).inked(110, 300)) << "the window of old Board 3 shows its drawing";
}

TEST(ViewBoards, SwapWithNextExchangesTheBoardsAndTheCommandingWindowKeepsTheFocus)
{
    BoardsFixture f(3);
    ViewWindow& commanding = f.window(1);
    ViewWindow& following = f.window(2);
    commanding.view.focusGained();
    ASSERT_TRUE(commanding.inked(110, 200));
    commanding.view.onCommand(CMD_SWAP_WITH_NEXT);
    EXPECT_EQ(following.host.title, "T / Board 2");
    EXPECT_EQ(commanding.host.title, "T / Board 3");
    EXPECT_TRUE(commanding.inked(110, 200)) << "the same drawing as before";
    EXPECT_TRUE(following.inked(110, 300));
    EXPECT_EQ(f.doc.focusView, &commanding.view);
    EXPECT_EQ(f.doc.focusBoard, 2);
    EXPECT_EQ(f.board(1).count(), 6);
    EXPECT_EQ(f.soundOf(2), 5);

    // On the last board there is nothing to swap with.
    commanding.view.swapWithNext();
    EXPECT_EQ(commanding.host.title, "T / Board 3");
    EXPECT_FALSE(commanding.view.isEnabled(CMD_SWAP_WITH_NEXT));
}

TEST(ViewBoards, SwappingStopsAPlayingBoardFirst)
{
    BoardsFixture f(2);
    f.key(KEY_TO_BEGINNING);
    f.key(KEY_P);
    f.view().swapWithNext();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.view().boardIndex(), 1);
}

// A closed series left open on a board is closed on that board, before the
// boards move and their windows repaint.
TEST(ViewBoards, AnOpenClosedSeriesIsClosedOnItsOwnBoardBeforeInsertingOrSwapping)
{
    struct Row {
        int command;
        int seriesBoard;  // the board the series is on afterwards
        int otherBoard;   // the empty board beside it
    };
    const Row rows[] = {{CMD_INSERT_BOARD, 0, 1}, {CMD_SWAP_WITH_NEXT, 1, 0}};
    for (const Row& row : rows) {
        ViewFixture f;
        if (row.command == CMD_SWAP_WITH_NEXT)
            f.view().onCommand(CMD_INSERT_BOARD);
        ViewWindow& mine = f.window(0);
        mine.view.focusGained();
        mine.host.lineDialog.answer = LineSegmentOptions{2, 0, 0, 0};
        mine.view.handleKey(KEY_F1 + 2);
        for (const QPoint at : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)}) {
            mine.view.mousePress(at.x(), at.y());
            mine.view.mouseRelease(at.x(), at.y());
        }
        const int drawn = f.board(0).count();
        ASSERT_EQ(f.doc.seriesIdle, 0);

        mine.view.onCommand(row.command);
        EXPECT_EQ(f.doc.seriesIdle, 1) << row.command;
        EXPECT_EQ(f.board(row.otherBoard).count(), 0) << row.command;
        const Board& series = f.board(row.seriesBoard);
        if (series.count() != drawn + 3) {
            ADD_FAILURE() << row.command << ": " << series.count() << " Events, not " << drawn + 3;
            continue;
        }
        const Event& closing = series[series.count() - 3];
        EXPECT_EQ(closing.kind, EVENTKIND_LINE) << row.command;
        EXPECT_EQ(closing.phase, EVENTPHASE_DOWN) << row.command;
        EXPECT_EQ(QPoint(closing.x, closing.y), QPoint(200, 200)) << "back to the first point";
        EXPECT_EQ(series[series.count() - 1].kind, EVENTKIND_ENDMARK) << row.command;
    }
}

TEST(ViewBoards, DeletingAnEmptyMiddleBoardRenumbersTheFollowingOnes)
{
    BoardsFixture f(3);
    f.window(0).view.onCommand(CMD_INSERT_BOARD);  // an empty Board 2
    ViewWindow* empty = &f.window(1);
    empty->view.onCommand(CMD_DELETE_BOARD);
    EXPECT_EQ(f.host.windows.size(), 4u) << "the close request waits for the message loop";
    f.host.runCloseRequests();
    ASSERT_EQ(f.host.windows.size(), 3u);
    EXPECT_EQ(f.doc.boardCount, 3);
    EXPECT_EQ(f.titles(), (std::vector<QString>{"T / Board 1", "T / Board 2", "T / Board 3"}));
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(f.board(b).count(), 2 * (b + 1)) << b;
        EXPECT_EQ(f.soundOf(b), 3 + 2 * b) << b;
    }
    EXPECT_TRUE(f.window(1).inked(110, 200));
    EXPECT_TRUE(f.host.messages.empty());
}

TEST(ViewBoards, ABoardInsertedAfterADeletionHasNoneOfTheDeletedBoardsSound)
{
    ViewFixture f;
    f.view().onCommand(CMD_INSERT_BOARD);
    f.addSoundTo(1, 7);  // sound alone does not keep a board from being deleted
    f.window(1).view.onCommand(CMD_DELETE_BOARD);
    f.host.runCloseRequests();
    ASSERT_EQ(f.doc.boardCount, 1);

    f.window(0).view.focusGained();
    f.window(0).view.onCommand(CMD_INSERT_BOARD);
    ASSERT_EQ(f.doc.boardCount, 2);
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 1);
    EXPECT_EQ(f.length(), 0) << "the new board is empty";
    EXPECT_EQ(f.p(1), 0);
    f.beat();
    EXPECT_EQ(f.window(1).host.status, "0.0/0.0 stopped (pen, black)");
}

TEST(ViewBoards, DeletingABoardWithDrawingsIsRefusedWithTheMessage)
{
    BoardsFixture f(3);
    f.window(1).view.onCommand(CMD_DELETE_BOARD);
    f.host.runCloseRequests();
    EXPECT_EQ(f.host.windows.size(), 3u);
    EXPECT_EQ(f.doc.boardCount, 3);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0],
              "Message|You can only delete a board if it is empty.\nPlease erase the board before deleting it.");
    EXPECT_EQ(f.titles(), (std::vector<QString>{"T / Board 1", "T / Board 2", "T / Board 3"}));
}

TEST(ViewBoards, ClosingTheOnlyBoardLeavesNoWindowForTheHeartbeat)
{
    ViewFixture f;
    EXPECT_FALSE(f.view().isEnabled(CMD_DELETE_BOARD));
    f.view().onCommand(CMD_DELETE_BOARD);
    f.host.runCloseRequests();
    EXPECT_TRUE(f.host.windows.empty());
    EXPECT_EQ(f.doc.focusView, nullptr);
    f.beat();
}

TEST(ViewBoards, InsertingIsDisabledAndRefusedAtOneHundredBoards)
{
    ViewFixture f;
    for (int b = 1; b < MAX_BOARDS; ++b)
        f.window(b - 1).view.onCommand(CMD_INSERT_BOARD);
    ASSERT_EQ(f.doc.boardCount, MAX_BOARDS);
    EXPECT_EQ(f.window(99).host.title, "Untitled / Board 100");
    f.window(99).view.focusGained();
    EXPECT_FALSE(f.window(99).view.isEnabled(CMD_INSERT_BOARD));
    f.window(99).view.onCommand(CMD_INSERT_BOARD);
    EXPECT_EQ(f.host.windows.size(), 100u);
}

TEST(ViewBoards, LeavingAPlayingWindowStopsItAndTheHeartbeatThenDrivesNoWindow)
{
    BoardsFixture f(2);
    f.key(KEY_TO_BEGINNING);
    f.key(KEY_P);
    f.window(0).view.focusLost();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.focusBoard, -1);
    EXPECT_EQ(f.doc.focusView, nullptr);
    f.window(0).host.status.clear();
    f.beat();
    EXPECT_TRUE(f.window(0).host.status.isEmpty());

    f.window(1).view.focusGained();
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 1);
    EXPECT_EQ(f.doc.focusBoard, 1);
    f.beat();
    EXPECT_EQ(f.window(1).host.status, "0.5/0.5 stopped (pen, black)");
}

// The main window activated again after a dialog gives the keyboard back to
// the board that had it; a key pressed before that (R at once) must survive it.
TEST(ViewBoards, TheFocusComingBackToTheSelectedBoardLeavesItsRecordingAlone)
{
    ViewFixture f;
    f.view().focusLost();
    f.key(KEY_R);
    f.backend.fillInput(2);
    f.view().focusGained();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_RECORD);
    EXPECT_TRUE(f.doc.audio->waveRecorder().isActive());
    EXPECT_EQ(f.backend.fillInput(3), 3);
    f.beat();
    EXPECT_EQ(f.p(), 5);
    EXPECT_EQ(f.first().host.status, "0.5/0.5 recording (pen, black)");
}

TEST(ViewBoards, AnotherBoardTakingTheFocusStillStopsTheRecordingAndSaysSoAtOnce)
{
    BoardsFixture f(2);
    f.key(KEY_TO_END);
    f.key(KEY_R);
    f.backend.fillInput(2);
    f.window(0).view.focusLost();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.window(0).host.status, "0.5/0.5 stopped (pen, black)");
    f.window(1).view.focusGained();
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 1);
}

// A property dialog takes the keyboard and no tick reaches the window meanwhile.
TEST(ViewBoards, LeavingOnPurposeStopsTheTransportAndTheStatusSaysSoAtOnce)
{
    ViewFixture f;
    f.key(KEY_R);
    f.backend.fillInput(4);
    f.view().stopBeforeLeaving();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.audio->getState(), AUDIOSTATE_STOP);
    EXPECT_EQ(f.first().host.status, "0.4/0.4 stopped (pen, black)");
    // Stopped already: nothing is written again.
    f.first().host.status.clear();
    f.view().stopBeforeLeaving();
    EXPECT_TRUE(f.first().host.status.isEmpty());
}

TEST(ViewBoards, LeavingTheWindowDuringAnExportRunsTheExportOutFirst)
{
    ViewFixture f;
    f.doc.transportState = DOCSTATE_EXPORT;
    f.key(KEY_S);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT) << "Stop does nothing while exporting";
    f.view().focusLost();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.focusView, nullptr);
}

TEST(ViewBoards, ALoadedLectureOpensEveryBoardsWindowAtItsEndOnTheFirstPaint)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lecture.lec");
    {
        BoardsFixture f(3);
        QString error;
        ASSERT_TRUE(f.doc.onSaveDocument(path, &error)) << error.toStdString();
        EXPECT_EQ(f.doc.title, "lecture.lec");
    }
    test::FakeClock clock;
    test::ScriptedWaveBackend backend{test::ScriptedWaveBackend::Mode::Driven};
    test::ViewDocHost host{clock};
    CScribbleDoc doc{host, host, &backend};
    host.bind(doc);
    QString error;
    ASSERT_TRUE(doc.onOpenDocument(path, &error)) << error.toStdString();
    host.createBoardWindow();
    EXPECT_FALSE(doc.loading);
    EXPECT_FALSE(doc.justLoaded);
    ASSERT_EQ(host.windows.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        ASSERT_NE(host.windowOf(b), nullptr);
        EXPECT_EQ(host.windowOf(b)->host.title, QString("lecture.lec / Board %1").arg(b + 1));
        EXPECT_EQ(doc.boardPosition[static_cast<std::size_t>(b)], 3 + 2 * b);
        EXPECT_TRUE(host.windowOf(b)->inked(110, 100 * (b + 1))) << b;
    }
    host.windows.clear();
}

}  // namespace
}  // namespace mirvane
