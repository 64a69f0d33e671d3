// The position bar under the toolbar, in the real main window: it follows
// the focused board, a drop moves the head as a forward move to that frame
// would have left it, and during a recording it only shows.

#include "tests/app/scriptedprompts.h"
#include "tests/model/soundfill.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/positionbar.h"
#include "app/scribble.h"
#include "model/event.h"
#include "model/scribbledoc.h"
#include "render/imagecanvas.h"
#include "view/clientarea.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

namespace {

constexpr int LENGTH = 300;

// A line given in board units, drawn in frame `frame`.
void addLine(Board& board, int frame, QPoint a, QPoint b, int colour)
{
    Event e;
    e.frame = frame;
    e.color = colour;
    e.phase = EVENTPHASE_DOWN;
    e.kind = EVENTKIND_LINESTART;
    e.x = a.x();
    e.y = a.y();
    board.append(e);
    e.kind = EVENTKIND_LINE;
    e.x = b.x();
    e.y = b.y();
    board.append(e);
}

// The board as a forward move that reached frame q and stopped leaves it:
// frames 0..q-1 replayed from white.
QImage playedTo(CScribbleDoc& doc, int q, QSize size)
{
    ImageCanvas canvas(size);
    FixedClientArea client(size);
    BoardRenderer renderer(doc, canvas, client);
    renderer.clearBoard();
    renderer.renderRange(0, q - 1);
    return canvas.image().copy();
}

}  // namespace

class PositionBarTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    QTemporaryDir dir_;

    CMainFrame& main() { return *app_->mainFrame(); }
    BoardWidget& board() { return *main().activeBoard(); }
    PositionBar& bar() { return main().positionBar(); }
    CScribbleDoc& doc() { return board().lecture().doc(); }
    QPoint onTrack(int frame) { return {bar().xOfFrame(frame), bar().height() / 2}; }

    // A new lecture whose board 0 holds 30 s of sound and a line every 2 s, shown at its end.
    void startWithBoard()
    {
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance({QStringLiteral("--no-splash")}));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        test::addSound(*doc().audio, 0, LENGTH, 100);
        for (int f = 0; f < LENGTH; f += 20)
            addLine(doc().boards[0], f, {100 + f * 5, 100}, {1900 - f * 4, 1400}, 1 + f / 20 % 9);
        board().view().handleKey(KEY_TO_END);
        bar().follow(&board());
        QCOMPARE(bar().length(), LENGTH);
        QCOMPARE(bar().head(), LENGTH);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Settings and recovery journals go to the test's own folders.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        display::reset();
        tooloptions::reset();
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        if (app_)
            board().lecture().setModified(false);
        app_.reset();
        prompts_.reset();
    }

    void framesReadAsHoursMinutesSecondsAndTenths()
    {
        QCOMPARE(PositionBar::formatFrames(0), QStringLiteral("0:00:00.0"));
        QCOMPARE(PositionBar::formatFrames(12345), QStringLiteral("0:20:34.5"));
        QCOMPARE(PositionBar::formatFrames(36000), QStringLiteral("1:00:00.0"));
        QCOMPARE(PositionBar::formatFrames(-3), QStringLiteral("0:00:00.0"));
    }

    void theBarSitsUnderTheToolbarAndFollowsTheTicks()
    {
        startWithBoard();
        const QWidget* row = bar().parentWidget();
        QVERIFY(row);
        QVERIFY(row->geometry().top() >= main().toolBar().geometry().bottom());
        QCOMPARE(main().toolBarArea(qobject_cast<QToolBar*>(const_cast<QWidget*>(row))), Qt::TopToolBarArea);
        board().view().handleKey(KEY_TO_BEGINNING);
        // The heartbeat brings the bar up to date.
        QTRY_COMPARE(bar().head(), 0);
        QCOMPARE(bar().text(), QStringLiteral("0:00:00.0 / 0:00:30.0"));
    }

    void aDragEndsWhereAForwardMoveWould()
    {
        startWithBoard();
        const int q = 123;
        QTest::mousePress(&bar(), Qt::LeftButton, {}, onTrack(40));
        QTest::mouseMove(&bar(), onTrack(200));
        // Nothing moves before the drop.
        QCOMPARE(doc().boardPosition[0], LENGTH);
        QTest::mouseMove(&bar(), onTrack(q));
        QCOMPARE(bar().text(), QStringLiteral("0:00:12.3 / 0:00:30.0"));
        QTest::mouseRelease(&bar(), Qt::LeftButton, {}, onTrack(q));
        QCOMPARE(doc().boardPosition[0], q);
        QCOMPARE(doc().transportState, DOCSTATE_STOP);
        QCOMPARE(board().backBuffer(), playedTo(doc(), q, board().backBuffer().size()));
        QVERIFY(board().hasFocus() || !bar().hasFocus());

        // A click alone is a drop where it was.
        QTest::mouseClick(&bar(), Qt::LeftButton, {}, onTrack(7));
        QCOMPARE(doc().boardPosition[0], 7);
        QCOMPARE(board().backBuffer(), playedTo(doc(), 7, board().backBuffer().size()));
    }

    void duringARecordingTheBarOnlyShows()
    {
        startWithBoard();
        board().view().handleKey(KEY_R);
        QCOMPARE(doc().transportState, DOCSTATE_RECORD);
        bar().follow(&board());
        QVERIFY(!bar().movable());
        QTest::mouseClick(&bar(), Qt::LeftButton, {}, onTrack(50));
        QCOMPARE(doc().transportState, DOCSTATE_RECORD);
        QVERIFY(doc().boardPosition[0] >= LENGTH);
        board().view().handleKey(KEY_S);
    }

    void aCtrlClickOnTheBoardFindsTheStrokesFrame()
    {
        startWithBoard();
        const int events = doc().boards[0].count();
        // The line of frame 140 runs from board (800, 100) to (1340, 1400).
        const QSize size = board().size();
        const QPoint on((800 + 1340) / 2 * size.width() / 2000, (100 + 1400) / 2 * size.height() / 1500);
        QTest::mouseClick(&board(), Qt::LeftButton, Qt::ControlModifier, on);
        // Just past it, so that the line pointed at stays on the board.
        QCOMPARE(doc().boardPosition[0], 141);
        QCOMPARE(doc().boards[0].count(), events);
        QCOMPARE(board().backBuffer(), playedTo(doc(), 141, board().backBuffer().size()));
    }
};

QTEST_MAIN(PositionBarTest)
#include "positionbar_test.moc"
