// The movie export as the board window runs it: the command, the slices the
// heartbeat gives it, Escape, leaving the window, a file that cannot be written.

#include "tests/export/swfreader.h"
#include "tests/view/viewfakes.h"

#include "export/animation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

using test::ViewFixture;

const QString SWF_FILTER = QStringLiteral("Macromedia Flash Files (*.swf);;All Files (*.*)");

// A stopped lecture of 5 s on board 0 with one stroke, ready to export.
struct ExportView : ViewFixture {
    ExportView()
    {
        addSoundTo(0, 50);
        view().handleKey(KEY_TO_END);
        stroke(QPoint(100, 100), QPoint(200, 150));
        host.windows.front()->host.saveAnswer = movie();
    }
    ~ExportView()
    {
        if (animation::_anim_active)
            animation::anim_cancel();
    }

    QString movie() const { return dir.filePath(QStringLiteral("movie.swf")); }
    test::FakeViewHost& windowHost() { return first().host; }
    // Heartbeats until the export has ended; how many it took.
    int beatsUntilStopped()
    {
        int beats = 0;
        while (doc.transportState == DOCSTATE_EXPORT && beats < 1000) {
            beat();
            ++beats;
        }
        return beats;
    }

    QTemporaryDir dir;
};

TEST(ViewExport, TheCommandProposesTheLecturesNameAndRunsInSlicesUntilTheMovieIsWritten)
{
    ExportView f;
    f.doc.path = QStringLiteral("/talks/week1.lec");
    f.clock.stepPerRead = 20;  // four export steps fit in one 75 ms slice

    ASSERT_TRUE(f.view().isEnabled(CMD_EXPORT_SWF));
    ASSERT_TRUE(f.view().onCommand(CMD_EXPORT_SWF));
    ASSERT_EQ(f.windowHost().saveDialogs.size(), 1u);
    EXPECT_EQ(f.windowHost().saveDialogs[0][0], "week1");
    EXPECT_EQ(f.windowHost().saveDialogs[0][1], "swf");
    EXPECT_EQ(f.windowHost().saveDialogs[0][2], SWF_FILTER);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_SWF));

    f.beat();
    EXPECT_EQ(f.windowHost().statusHistory.back(), "Exporting to SWF: 3%, board 1 of 1. ESC=Cancel")
        << "3 frames of the movie and its closing pause";
    // Every key but Escape waits for the export.
    f.keys({KEY_P, KEY_S, KEY_TO_BEGINNING});
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT);

    const int beats = f.beatsUntilStopped();
    EXPECT_GE(beats, 10) << "51 frames at four a slice";
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_TRUE(f.windowHost().messages.empty());

    const test::Movie movie = test::readMovieFile(f.movie().toStdString());
    EXPECT_EQ(movie.signature, "FWS");
    EXPECT_EQ(movie.frameCount, 51);
    EXPECT_FALSE(movie.withCode(32).empty()) << "the stroke is a DefineShape3 of its own";

    // Where the movie went stays in the status line through the ticks, until the lecturer acts.
    const QString exported = QStringLiteral("Exported %1.").arg(QFileInfo(f.movie()).fileName());
    EXPECT_EQ(f.windowHost().status, exported);
    f.beat();
    f.beat();
    EXPECT_EQ(f.windowHost().status, exported);
    f.view().lecturerActed();
    f.beat();
    EXPECT_EQ(f.windowHost().status, "5.0/5.0 stopped (pen, black)");
}

TEST(ViewExport, EscapeSaysTheExportWasCancelledUntilTheNextActionOrExport)
{
    ExportView f;
    f.clock.stepPerRead = 20;
    f.view().onCommand(CMD_EXPORT_SWF);
    f.beat();
    ASSERT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    f.view().lecturerActed();
    f.key(KEY_ESCAPE);
    EXPECT_EQ(f.windowHost().status, "Export cancelled");
    f.beat();
    EXPECT_EQ(f.windowHost().status, "Export cancelled");

    // The next export's progress replaces it, and its own ending follows.
    f.view().onCommand(CMD_EXPORT_SWF);
    f.beat();
    EXPECT_TRUE(f.windowHost().status.startsWith("Exporting to SWF: ")) << f.windowHost().status.toStdString();
    f.beatsUntilStopped();
    EXPECT_EQ(f.windowHost().status, QStringLiteral("Exported %1.").arg(QFileInfo(f.movie()).fileName()));
}

TEST(ViewExport, ACancelledSaveDialogStartsNothing)
{
    ExportView f;
    f.windowHost().saveAnswer.clear();
    f.view().onCommand(CMD_EXPORT_SWF);
    EXPECT_EQ(f.windowHost().saveDialogs.size(), 1u);
    EXPECT_EQ(f.windowHost().saveDialogs[0][0], "") << "a lecture never saved proposes no name";
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_FALSE(animation::_anim_active);
}

TEST(ViewExport, OnlyAStoppedLectureExports)
{
    ExportView f;
    f.key(KEY_P);
    ASSERT_EQ(f.doc.transportState, DOCSTATE_PLAY);
    EXPECT_FALSE(f.view().isEnabled(CMD_EXPORT_SWF));
    f.view().onCommand(CMD_EXPORT_SWF);
    EXPECT_TRUE(f.windowHost().saveDialogs.empty());
    EXPECT_FALSE(animation::_anim_active);
}

TEST(ViewExport, EscapeDiscardsTheMovieAndLeavesAFileAlreadyThere)
{
    ExportView f;
    {
        QFile old(f.movie());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older movie");
    }
    f.clock.stepPerRead = 20;
    f.view().onCommand(CMD_EXPORT_SWF);
    f.beat();
    ASSERT_TRUE(animation::_anim_active);

    f.key(KEY_ESCAPE);
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    QFile old(f.movie());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "an older movie");
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY) << "the keys work again";
}

TEST(ViewExport, LeavingTheWindowFinishesTheMovieFirst)
{
    ExportView f;
    f.clock.stepPerRead = 20;
    f.view().onCommand(CMD_EXPORT_SWF);
    f.view().focusLost();
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(test::readMovieFile(f.movie().toStdString()).frameCount, 51);
}

TEST(ViewExport, AMovieThatCannotBeWrittenIsReported)
{
    ExportView f;
    f.windowHost().saveAnswer = f.dir.filePath(QStringLiteral("no such folder/movie.swf"));
    f.view().onCommand(CMD_EXPORT_SWF);
    f.beatsUntilStopped();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    ASSERT_EQ(f.windowHost().messages.size(), 1u);
    EXPECT_TRUE(f.windowHost().messages[0].startsWith("Mirvane|Could not write ")) << f.windowHost().messages[0].toStdString();
    EXPECT_EQ(f.windowHost().errors, f.windowHost().messages) << "with the error sign";
    EXPECT_FALSE(f.windowHost().status.startsWith("Exported")) << "nothing was exported";
    f.beat();
    EXPECT_EQ(f.windowHost().messages.size(), 1u) << "told once";
}

TEST(ViewExport, BoardsStayInPlaceWhileTheMovieIsBuilt)
{
    ExportView f;
    f.view().onCommand(CMD_INSERT_BOARD);  // an empty board 1 behind the stroke's board
    f.view().focusGained();
    f.clock.stepPerRead = 20;
    ASSERT_TRUE(f.view().onCommand(CMD_EXPORT_SWF));
    f.beat();
    ASSERT_TRUE(animation::_anim_active);

    for (const int id : {CMD_INSERT_BOARD, CMD_SWAP_WITH_NEXT}) {
        EXPECT_FALSE(f.view().isEnabled(id)) << id;
        f.view().onCommand(id);
    }
    EXPECT_EQ(f.doc.boardCount, 2);
    EXPECT_EQ(f.host.windows.size(), 2u);
    EXPECT_EQ(f.view().boardIndex(), 0);
    EXPECT_EQ(f.board(1).count(), 0);

    EXPECT_LT(f.beatsUntilStopped(), 1000);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    // Board 0 and the gap after it take 50 + 31 frames, the empty board 1 one more.
    EXPECT_EQ(test::readMovieFile(f.movie().toStdString()).frameCount, 50 + 31 + 1);
    EXPECT_TRUE(f.view().isEnabled(CMD_INSERT_BOARD));
    EXPECT_TRUE(f.view().isEnabled(CMD_SWAP_WITH_NEXT));
}

TEST(ViewExport, TheFocusComingBackAfterTheSaveDialogLeavesTheExportsSoundAlone)
{
    ExportView f;
    f.view().onCommand(CMD_INSERT_BOARD);
    f.addSoundTo(1, 20);
    test::ViewWindow& second = f.window(1);
    second.host.saveAnswer = f.movie();
    second.view.focusGained();
    f.clock.stepPerRead = 20;
    ASSERT_TRUE(second.view.onCommand(CMD_EXPORT_SWF));
    ASSERT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    // The dialog gave the focus back only once the export had begun.
    second.view.focusGained();
    EXPECT_EQ(f.doc.focusView, &second.view);

    EXPECT_LT(f.beatsUntilStopped(), 1000);
    EXPECT_EQ(test::readMovieFile(f.movie().toStdString()).frameCount, 50 + 31 + 20 + 1);
    f.beat();
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 1) << "the focused board's sound once the export is over";
}

TEST(ViewExport, AKillRightAfterTheExportCutsTheFocusedBoardsSoundOnly)
{
    struct Case {
        const char* name;
        bool escape;  // else the export runs to its end
    };
    for (const Case c : {Case{"finished", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        ExportView f;
        f.view().onCommand(CMD_INSERT_BOARD);
        f.addSoundTo(1, 30);
        f.view().focusGained();
        f.key(KEY_TO_BEGINNING);
        f.clock.stepPerRead = 20;
        ASSERT_TRUE(f.view().onCommand(CMD_EXPORT_SWF));
        if (c.escape) {
            while (f.doc.exportBoard == 0)
                f.beat();
            f.key(KEY_ESCAPE);
        } else {
            f.beatsUntilStopped();
        }
        ASSERT_EQ(f.doc.transportState, DOCSTATE_STOP);
        f.key(KEY_K);  // before any further tick
        EXPECT_EQ(f.length(), 0) << "board 0 cut at its head";
        f.doc.audio->selectBoard(1);
        EXPECT_EQ(f.length(), 30) << "board 1 keeps its sound";
    }
}

TEST(ViewExport, ClosingTheWindowMidExportDiscardsTheMovie)
{
    ExportView f;
    f.clock.stepPerRead = 20;
    f.view().onCommand(CMD_EXPORT_SWF);
    f.beat();
    ASSERT_TRUE(animation::_anim_active);
    f.host.windows.clear();
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_FALSE(QFile::exists(f.movie()));
}

}  // namespace
}  // namespace mirvane
