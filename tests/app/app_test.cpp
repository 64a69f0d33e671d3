// The desktop program as the user meets it: started as from the command
// line, with real windows on the offscreen platform and the simulated sound
// device, the file dialogs and message boxes answered by a script.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/commandtable.h"
#include "app/documentmanager.h"
#include "app/heartbeattimer.h"
#include "app/keymap.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"
#include "audio/audiomanager.h"
#include "audio/wavebackend.h"
#include "audio/waverecorder.h"
#include "model/event.h"
#include "model/headlesshost.h"
#include "model/nativepath.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QBuffer>
#include <QImageWriter>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QRegularExpression>
#include <QSettings>
#include <QDialog>
#include <QMenu>
#include <QTableWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

// Runs each private slot as one case, once per row where a matching _data slot exists, with init()
// before and cleanup() after. init() resets what outlives a program and makes fresh scripted
// prompts; the case then calls start(), acts through command(), keys or the mouse, and compares
// the lecture's state, the status text and what the prompts were asked. prompts_, app_ and dir_
// are the shared state: the first two are renewed for each case, while the folder and its files
// last for the whole run.
class AppTest : public QObject {
    Q_OBJECT

private:
    // Made in init() before a program exists and dropped in cleanup() after it has gone, so that a
    // question asked during start-up or shutdown still finds its answer here.
    std::unique_ptr<ScriptedPrompts> prompts_;
    // Null until start(), or the case itself, makes a program. A case may never make one, as
    // keysReachTheBoardAsTheirCodes() does not, so cleanup() tests it first; the helpers below
    // dereference it without a test.
    std::unique_ptr<CScribbleApp> app_;
    // One folder for the whole run. Files of earlier cases and rows are still in it, so a case
    // takes a name of its own or removes the file before it relies on its absence.
    QTemporaryDir dir_;

    // Looked up afresh at each call, because a case may drop the program and start another. A
    // reference kept across app_.reset() would dangle.
    CMainFrame& main() { return *app_->mainFrame(); }
    DocumentManager& docs() { return main().documents(); }
    // In the order the windows were made, not the order they are stacked, so front() stays the
    // oldest window whichever one is active.
    QList<CChildFrame*> frames()
    {
        // The cast is unchecked: it relies on the MDI area holding nothing but board windows.
        QList<CChildFrame*> list;
        for (QMdiSubWindow* w : main().mdiArea().subWindowList(QMdiArea::CreationOrder))
            list.append(static_cast<CChildFrame*>(w));
        return list;
    }
    // Null when no title matches exactly. Titles carry the board's number, which insert, swap and
    // delete change, so a frame has to be looked up by the title it has at that moment.
    CChildFrame* frameTitled(const QString& title)
    {
        for (CChildFrame* f : frames())
            if (f->windowTitle() == title)
                return f;
        return nullptr;
    }
    // Sorted as text, so that a comparison does not depend on which window was made first. Text
    // order puts "Board 10" before "Board 2"; the cases here stay well below ten boards.
    QStringList titles()
    {
        QStringList list;
        for (CChildFrame* f : frames())
            list.append(f->windowTitle());
        list.sort();
        return list;
    }
    // The board that is active at the time of the call; it needs an open board window. A reference
    // kept from here does not follow a later change of window, which several cases use to hold on
    // to the first board.
    BoardWidget& board() { return *main().activeBoard(); }
    void start(const QStringList& arguments = {})
    {
        // The new program is built before the assignment destroys an old one. A case that starts
        // twice therefore calls app_.reset() first, so that the first run has ended and stored its
        // settings before the second reads them.
        app_ = std::make_unique<CScribbleApp>();
        // A failing check in here returns from start() alone and the case runs on. A case whose
        // program is meant to refuse to start, as with the damaged lecture, has to call
        // initInstance() itself.
        QVERIFY(app_->initInstance(QStringList{QStringLiteral("--no-splash")} + arguments));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
    // A click of a command as the menu or toolbar gives it.
    void command(int id) { main().onCommand(id); }
    // Points are in the widget's own pixels. The four moves divide the way evenly, multiplying
    // before dividing: from (200, 200) to (400, 260) they pass (250, 215), (300, 230) and (350,
    // 245) and end on the target, so the release adds no jump.
    void stroke(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(w, from + (to - from) * i / 4);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    // True when one pixel of the 5 x 5 square round the point is not white; the margin forgives a
    // line that runs a pixel or two beside it. The point must lie at least two pixels inside the
    // widget, or pixel() would read outside the image.
    bool inked(QWidget* w, QPoint at)
    {
        // grab() has the widget draw itself for the picture, so this works even where the window
        // is covered. The mask in the comparison below drops the alpha byte, leaving red, green
        // and blue.
        const QImage shot = w->grab().toImage();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if ((shot.pixel(at + QPoint(dx, dy)) & 0xffffff) != 0xffffff)
                    return true;
        return false;
    }
    // Writes a red 40 x 30 picture and returns its path. The format is given apart from the name,
    // so the two need not agree. A failed write gives a warning and still returns the path; the
    // case then fails where it uses the file.
    QString writePicture(const QString& name, const char* format)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = dir_.filePath(name);
        QImageWriter writer(path, format);
        if (!writer.write(picture))
            qWarning() << "cannot write" << path << writer.errorString();
        return path;
    }

    // The chunks of board 0 in a lecture file, or -1 when it does not read.
    static int savedChunks(const QString& path)
    {
        // A second document with a host that has no windows reads the file, so the check leaves
        // the running lecture, its recorder and its focus alone.
        HeadlessHost host;
        CScribbleDoc reread(host, host);
        QString error;
        if (!reread.onOpenDocument(path, &error))
            return -1;
        // boardChunkCount() takes no board number and counts for the board selected, so board 0 is
        // selected first.
        reread.audio->selectBoard(0);
        return reread.audio->boardChunkCount();
    }
    // The simulated device fills a chunk every 100 ms of the wall clock.
    static bool chunksMatchTheClock(int chunks, qint64 elapsedMs)
    {
        // The division drops the part of a chunk not yet full: 1450 ms give 14, and 12 to 16
        // chunks pass. The allowance of two covers the delay between a key and the reading of the
        // clock. An unreadable file's -1 fails from 200 ms on, and the callers have waited at
        // least 700.
        return std::abs(chunks - static_cast<int>(elapsedMs / 100)) <= 2;
    }
    // The main window active and the board with the keyboard, as a lecturer has them.
    void focusBoard(BoardWidget& b)
    {
        // The window has to be active first: in an inactive window setFocus() only marks the
        // widget that will get the keyboard later. The checks return from this helper alone, so
        // callers look at QTest::currentTestFailed() and leave by themselves.
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        b.setFocus();
        QTRY_VERIFY(b.hasFocus());
    }
    // A click on the board window's title bar, above the board itself.
    static void clickTitleBar(BoardWidget& b)
    {
        // The board's top edge, measured in the frame, is the height of what lies above it; half
        // of that is inside the title bar. With the board 30 pixels down, the click lands at y =
        // 15, in the middle of the width.
        QWidget* frame = &b.frame();
        const QPoint at(frame->width() / 2, b.mapTo(frame, QPoint(0, 0)).y() / 2);
        QTest::mousePress(frame, Qt::LeftButton, {}, at);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        // Comes first because both folders named below lie inside dir_. They are set here, before
        // init() opens the settings for the first case, since Qt works out where settings live
        // when they are first used.
        QVERIFY(dir_.isValid());
        // The recent-file list goes to the test's own settings.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        // And the recovery journals to its own data folder.
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        // These values belong to no program object and so survive app_.reset(). Without the two
        // resets a zoom switched on or a circle radius chosen in one case would be there in the
        // next.
        display::reset();
        tooloptions::reset();
        // A new object also empties the records of questions, messages and dialogs. Cases compare
        // those lists whole, so an entry left from the case before would fail them.
        prompts_ = std::make_unique<ScriptedPrompts>();
        // Each case starts as on a first run: no window place, no folder, no recent lectures.
        QSettings settings(QStringLiteral("Mirvane"), QStringLiteral("Mirvane"));
        // Removing a group takes the keys below it too, such as "Recent File List/File1". This
        // happens between cases and not between two start() calls of one case, which is what lets
        // a case check that a second run remembers the first.
        settings.remove(QStringLiteral("Main Window"));
        settings.remove(QStringLiteral("Settings"));
        settings.remove(QStringLiteral("Recent File List"));
    }

    void cleanup()
    {
        // The modified flags are cleared before the program goes, so that lectures a case has
        // drawn on do not raise the save question during shutdown.
        if (app_) {
            // Nothing to ask about on the way out.
            for (LectureDocument* d : docs().documents())
                d->setModified(false);
        }
        // The program goes before the prompts, since it may still turn to them while it closes.
        app_.reset();
        prompts_.reset();
    }

    void startingWithoutArgumentsOpensOneNewLecture()
    {
        start();
        QCOMPARE(docs().count(), 1);
        QCOMPARE(frames().size(), 1);
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("Lecture1 / Board 1"));
        // Position and length in seconds, the transport, then tool and colour. This is the full
        // idle text; later cases look for parts of it such as " stopped".
        QCOMPARE(main().statusText(), QStringLiteral("0.0/0.0 stopped (pen, black)"));
        QCOMPARE(main().windowTitle(), QStringLiteral("Mirvane - Lecture1"));
        // The lecture's menu bar, with every menu.
        QStringList menus;
        for (QAction* a : main().menuBar()->actions())
            menus.append(a->text());
        // text() returns the titles with their ampersands, which mark the access keys, so this
        // fixes the keys as well as the names and their order.
        QCOMPARE(menus, (QStringList{"&File", "&Board", "&Control", "&Mode", "Co&lor", "&Window", "&Help"}));
    }

    void aPenStrokeReappearsWhenPlayed()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        // Three chunks are about 0.3 s of recording before the pen touches the board. That empty
        // stretch is what lets the check right after P find the board still blank.
        QTRY_VERIFY_WITH_TIMEOUT(b.lecture().doc().audio->boardChunkCount() >= 3, 5000);
        const QPoint from(200, 200);
        const QPoint to(400, 260);
        stroke(&b, from, to);
        // (300, 230), halfway along a straight stroke and so on the line itself, away from both
        // ends.
        const QPoint middle = (from + to) / 2;
        QVERIFY(inked(&b, middle));
        // Records on past the stroke, so that its moment lies inside the recording and playback
        // reaches it before the end.
        QTRY_VERIFY_WITH_TIMEOUT(b.lecture().doc().audio->boardChunkCount() >= 6, 5000);
        QTest::keyClick(&b, Qt::Key_S);
        const CScribbleDoc& doc = b.lecture().doc();
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QVERIFY(doc.boards[0].count() > 0);

        // P at the end starts again from the beginning: the board is empty
        // until the play head passes the stroke's frame.
        QTest::keyClick(&b, Qt::Key_P);
        QCOMPARE(doc.transportState, DOCSTATE_PLAY);
        // Read at once after P, while the play head is still in the stretch before the stroke. A
        // wait put in front of this line would let the stroke come back and fail the check.
        QVERIFY(!inked(&b, middle));
        // The same point has ink again through playback alone, for no mouse event was sent since.
        // After that the transport has to stop by itself at the end of the recording.
        QTRY_VERIFY_WITH_TIMEOUT(inked(&b, middle), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 5000);
        QVERIFY(main().statusText().contains(QStringLiteral("stopped")));
    }

    void newWithAModifiedLectureAsksAndCancelKeepsIt()
    {
        start();
        // The stroke is what makes the lecture modified. An untouched one is replaced without a
        // question, as newWithAnUnchangedLectureReplacesItWithoutAsking() shows.
        stroke(&board(), QPoint(100, 100), QPoint(200, 150));
        LectureDocument* before = docs().active();
        QVERIFY(before->isModified());
        prompts_->saveChanges = Prompts::SaveAnswer::Cancel;
        command(ID_FILE_NEW);
        QCOMPARE(prompts_->questions, QStringList{QStringLiteral("Save changes to Lecture1?")});
        QCOMPARE(docs().count(), 1);
        // The same object, not merely one lecture again: a cancelled question must not close the
        // lecture and put a new one in its place, which the count alone would not reveal.
        QCOMPARE(docs().active(), before);

        // Without saving: the old lecture goes and a new one comes.
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        command(ID_FILE_NEW);
        QCOMPARE(docs().count(), 1);
        // The number moves on to 2 although Lecture1 is gone; numbers are not given out again
        // within a run.
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("Lecture2 / Board 1"));
    }

    void recordedSoundAloneIsOfferedForSaving()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(b.lecture().doc().audio->boardChunkCount() >= 2, 5000);
        QTest::keyClick(&b, Qt::Key_S);
        // No pen event exists, so the question that follows can only come from the recorded sound.
        QVERIFY(b.lecture().doc().boards[0].isEmpty());
        prompts_->saveChanges = Prompts::SaveAnswer::Cancel;
        command(ID_FILE_CLOSE);
        QCOMPARE(prompts_->questions, QStringList{QStringLiteral("Save changes to Lecture1?")});
        QCOMPARE(docs().count(), 1);
    }

    void savingWhileRecordingKeepsRecordingAndTheLectureModified()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        const CScribbleDoc& doc = b.lecture().doc();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 2, 5000);
        const QString path = dir_.filePath(QStringLiteral("recording.lec"));
        prompts_->saveAnswer = path;
        // The count is taken on both sides of the key, because the recorder may fill another chunk
        // while the file is written. With 4 before and 5 after, a file holding 4 or 5 chunks is
        // right.
        const int before = doc.audio->boardChunkCount();
        QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
        const int after = doc.audio->boardChunkCount();
        // The lecture's transport, the audio manager and the recorder each keep a state of their
        // own. A save that stopped one and left the others would pass a check of the transport
        // alone.
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QCOMPARE(doc.audio->getState(), AUDIOSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        // Still modified although the save went through: sound that arrives after the writing is
        // not in the file.
        QVERIFY(docs().active()->isModified());
        // What was written is the recording as it stood when the sound block began.
        const int saved = savedChunks(path);
        QVERIFY2(saved >= before && saved <= after, qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before).arg(saved).arg(after)));
        // Growth beyond the count taken after the save shows that sound really arrives, and not
        // only that the states still say so.
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() > after, 5000);
    }

    void anActionThatKeepsTheFocusKeepsTheRecording_data()
    {
        // The string chooses the branch in the case and also goes into the file's name, so each
        // row saves to a file of its own. "save" and "save-dialog" share the last branch.
        QTest::addColumn<QString>("action");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("Backtab") << "backtab";
        QTest::newRow("title bar click") << "title";
        QTest::newRow("Ctrl+S") << "save";
        QTest::newRow("Ctrl+S through the Save As dialog") << "save-dialog";
    }

    // Each time the recorder runs on, and the lecture saved at the end holds
    // as many chunks as the wall clock says were recorded.
    void anActionThatKeepsTheFocusKeepsTheRecording()
    {
        QFETCH(QString, action);
        start();
        BoardWidget& b = board();
        focusBoard(b);
        if (QTest::currentTestFailed())
            return;
        const CScribbleDoc& doc = b.lecture().doc();
        const QString path = dir_.filePath(QStringLiteral("kept-%1.lec").arg(action));
        // Set for the rows without a save in the middle too: their first save comes after the
        // recording, and it is then that the lecture asks for a name.
        prompts_->saveAnswer = path;
        QElapsedTimer clock;
        QTest::keyClick(&b, Qt::Key_R);
        // Started just after the key, so the clock runs slightly behind the recorder;
        // chunksMatchTheClock() allows for that.
        clock.start();
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QTest::qWait(700);

        if (action == QLatin1String("tab")) {
            QTest::keyClick(&b, Qt::Key_Tab);
        } else if (action == QLatin1String("backtab")) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still set, and the
            // event is given here in that form.
            QTest::keyClick(&b, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (action == QLatin1String("title")) {
            clickTitleBar(b);
        } else {
            if (action == QLatin1String("save-dialog"))
                prompts_->saveDialogMs = 500;
            // Without a dialog the file is written during the key press, so the time is read
            // before it. The row with a dialog reads it again afterwards, because its file also
            // holds what was recorded during the 500 ms the dialog stood open.
            qint64 at = clock.elapsed();
            QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
            // The file is written once the dialog has closed, just before the key returns.
            if (prompts_->saveDialogMs > 0) {
                at = clock.elapsed();
                // The main window active again, as a window manager makes it once the dialog is gone.
                main().activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&main()));
            }
            // Back to no delay, so that the save at the end of the case does not hold up the
            // keyboard again.
            prompts_->saveDialogMs = 0;
            const int saved = savedChunks(path);
            // Checks the file in the middle of the recording: about 7 chunks for the plain save
            // after 700 ms, about 12 when the dialog added its 500 ms.
            QVERIFY2(chunksMatchTheClock(saved, at), qPrintable(QStringLiteral("%1 chunks after %2 ms").arg(saved).arg(at)));
            QVERIFY(docs().active()->isModified());
        }
        // A second stretch after the action. A recorder that stopped at the action would fall
        // about 7 chunks short at the end, far beyond the allowance of two.
        QTest::qWait(700);

        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        // The lecture's own idea of the focused view and Qt's keyboard focus are separate and can
        // differ, so both are checked.
        QCOMPARE(doc.focusView, &b.view());
        QVERIFY(b.hasFocus());
        QTest::keyClick(&b, Qt::Key_S);
        // Read after S has stopped the recorder, to cover the whole recording. The final count is
        // held against this time.
        const qint64 recorded = clock.elapsed();
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QTRY_VERIFY(main().statusText().contains(QStringLiteral(" stopped")));
        command(ID_FILE_SAVE);
        const int saved = savedChunks(path);
        QVERIFY2(chunksMatchTheClock(saved, recorded),
                 qPrintable(QStringLiteral("%1 chunks after %2 ms").arg(saved).arg(recorded)));
        // With the recorder stopped nothing is added after the writing, so this save, unlike one
        // made while recording, leaves the lecture unmodified.
        QVERIFY(!docs().active()->isModified());
    }

    void aPropertyDialogStopsAtOnceAndRecordRightAfterItRecordsAgain_data()
    {
        // The title tells which dialog came up, so a key that opened the wrong one fails its row.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("F3") << int(Qt::Key_F3) << "Line Segment Properties";
        QTest::newRow("F4") << int(Qt::Key_F4) << "Circle Properties";
        QTest::newRow("F5") << int(Qt::Key_F5) << "Grid Properties";
    }

    void aPropertyDialogStopsAtOnceAndRecordRightAfterItRecordsAgain()
    {
        QFETCH(int, key);
        QFETCH(QString, title);
        start();
        BoardWidget& b = board();
        focusBoard(b);
        if (QTest::currentTestFailed())
            return;
        const CScribbleDoc& doc = b.lecture().doc();
        QTest::keyClick(&b, Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 2, 5000);
        QString shown;
        QString statusMeanwhile;
        // The dialog runs an event loop of its own inside the key press, so code after the key
        // cannot reach it. The timer is set beforehand and fires within that loop, where it notes
        // title and status and closes the dialog with Escape. With no dialog the strings stay
        // empty and the checks below fail.
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            shown = dialog->windowTitle();
            // Read while the dialog is still open: the recording has to be shown as stopped by
            // then, not after the dialog has closed.
            statusMeanwhile = main().statusText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(&b, Qt::Key(key));
        QCOMPARE(shown, title);
        QVERIFY2(statusMeanwhile.contains(QStringLiteral(" stopped")), qPrintable(statusMeanwhile));
        // At once, before the main window has the keyboard back.
        QTest::keyClick(&b, Qt::Key_R);
        // Time for the main window to get the keyboard back, the moment at which a late focus
        // change could stop the new recording. The count starts after that, so three further
        // chunks show that the recording outlived it.
        QTest::qWait(300);
        const int first = doc.audio->boardChunkCount();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= first + 3, 5000);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        QTRY_VERIFY(main().statusText().contains(QStringLiteral(" recording")));
    }

    void controlF4AndF6WorkTheWindowsNotTheBoard_data()
    {
        // Keys and modifiers travel as plain ints and are turned back into Qt's types in the case.
        // windowsAfter starts from two windows: closing leaves one, moving to another leaves both.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("windowsAfter");
        QTest::newRow("Ctrl+F4 closes") << int(Qt::Key_F4) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+F6 moves on") << int(Qt::Key_F6) << int(Qt::ControlModifier) << 2;
        QTest::newRow("Ctrl+Shift+F6 moves back") << int(Qt::Key_F6) << int(Qt::ControlModifier | Qt::ShiftModifier) << 2;
    }

    void controlF4AndF6WorkTheWindowsNotTheBoard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, windowsAfter);
        start();
        // A second board gives the keys a window to move to, and keeps the lecture open when
        // Ctrl+F4 closes the first of the two.
        command(CMD_INSERT_BOARD);
        QCOMPARE(frames().size(), 2);
        BoardWidget& b = board();
        focusBoard(b);
        if (QTest::currentTestFailed())
            return;
        CScribbleDoc& doc = b.lecture().doc();
        QTest::keyClick(&b, Qt::Key_R);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QString dialog;
        // Set before the key as a way out: should the key open a property dialog, the press would
        // not return until someone closed it. The title is kept so that the failure can name the
        // dialog.
        QTimer::singleShot(0, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialog = modal->windowTitle();
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        QTest::keyClick(&b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Another board window has the keyboard, or this one went: either stops at once.
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        // The status line has to say so already, with no waiting for a heartbeat in between.
        QVERIFY2(main().statusText().contains(QStringLiteral(" stopped")), qPrintable(main().statusText()));
        QTRY_COMPARE(frames().size(), windowsAfter);
        // Only the address of b is compared. After Ctrl+F4 its window has been closed, so b must
        // not be used from here on; doc belongs to the lecture, which still has a board window.
        QTRY_VERIFY(main().activeBoard() && main().activeBoard() != &b);
        // Lets the event loop turn once more, so that the zero timer has had its chance before its
        // string is read.
        QTest::qWait(50);
        QVERIFY2(dialog.isEmpty(), qPrintable(dialog));
        // F4 or F6 without Control would have chosen the circle or the eraser. The pen still being
        // set shows that the board did not take the key as its own.
        QCOMPARE(doc.mode, EVENTKIND_PEN);
    }

    void recordingWithoutASoundDeviceSaysStoppedAtTheNextTick()
    {
        start();
        // The device is set before File New, so that the lecture under test is one made after the
        // change and not the one from start-up.
        docs().setWaveBackend(&waveBackendNamed("none"));
        command(ID_FILE_NEW);
        BoardWidget& b = board();
        b.setFocus();
        const CScribbleDoc& doc = b.lecture().doc();
        QTest::keyClick(&b, Qt::Key_R);
        QVERIFY(!doc.audio->waveRecorder().isActive());
        // The tick is given by hand, so the result belongs to exactly this one and does not depend
        // on when the timer fires.
        b.view().tick(HEARTBEAT_TICK_CODE);
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QCOMPARE(main().statusText(), QStringLiteral("0.0/0.0 stopped (pen, black)"));
    }

    void killAsksBeforeItDeletes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes deletes") << true;
        QTest::newRow("no keeps") << false;
    }

    void killAsksBeforeItDeletes()
    {
        QFETCH(bool, yes);
        start({QStringLiteral(MIRVANE_SAMPLE_LECTURE)});
        CChildFrame* first = frameTitled(QStringLiteral("sample.lec / Board 1"));
        QVERIFY(first);
        // The sample opens one window for each of its two boards, and either may be in front.
        // Board 1 is made active on purpose, as the amounts expected below are its own.
        main().mdiArea().setActiveSubWindow(first);
        BoardWidget& b = first->board();
        b.setFocus();
        CScribbleDoc& doc = b.lecture().doc();
        QTRY_COMPARE(doc.focusView, &b.view());
        // A loaded lecture stands at its end. The comma takes the play head back to 0.0 s, the
        // time named in the question, so that everything on the board lies after it.
        QTest::keyClick(&b, Qt::Key_Comma);
        const int events = doc.boards[0].count();
        QVERIFY(events > 0);
        // Set before the key, for the question is asked and answered during the key press.
        prompts_->yes = yes;
        QTest::keyClick(&b, Qt::Key_K);
        // Title and text are recorded with a bar between them. The 3.0 s are the board's 30 chunks
        // of 100 ms each, the same 30 that the check on the sound uses.
        QCOMPARE(prompts_->yesNoQuestions,
                 QStringList{QStringLiteral("Mirvane|Delete everything after 0.0 s on this board, and 3.0 s of sound? "
                                            "This cannot be undone.")});
        // "After 0.0 s" includes what starts there: a yes leaves no event and no chunk. A no has
        // to leave both counts exactly as they were.
        QCOMPARE(doc.boards[0].count(), yes ? 0 : events);
        QCOMPARE(doc.audio->boardChunkCount(), yes ? 0 : 30);
    }

    void killWithNothingToDeleteAsksNothing()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        // Both ways to the command are tried, the key on the board and the menu's id, since each
        // could ask on its own.
        QTest::keyClick(&b, Qt::Key_K);
        command(CMD_KILL);
        QVERIFY(prompts_->yesNoQuestions.isEmpty());
    }

    void newWithAnUnchangedLectureReplacesItWithoutAsking()
    {
        start();
        command(ID_FILE_NEW);
        QVERIFY(prompts_->questions.isEmpty());
        QCOMPARE(docs().count(), 1);
        QCOMPARE(titles(), QStringList{QStringLiteral("Lecture2 / Board 1")});
    }

    void openClosesTheLectureFirstAndCancellingLeavesNone()
    {
        start();
        command(ID_FILE_OPEN);
        // The lecture is gone when the command returns, before any file is chosen. Cancelling the
        // dialog therefore cannot bring it back, and no answer is scripted here, which counts as
        // cancelling.
        QCOMPARE(docs().count(), 0);
        // The dialog comes from the message queue, after the close.
        QTRY_COMPARE(prompts_->openFilters.size(), 1);
        QCOMPARE(prompts_->openFilters.front(), QStringLiteral("Mirvane Files (*.lec)"));
        QCOMPARE(docs().count(), 0);
        QVERIFY(frames().isEmpty());
        // The main window's own menu while no lecture is open.
        QStringList menus;
        for (QAction* a : main().menuBar()->actions())
            menus.append(a->text());
        // With no lecture the main window shows its own short menu bar instead of the lecture's
        // seven menus, so actions found in one bar must not be expected in the other.
        QCOMPARE(menus, (QStringList{"&File", "&Help"}));
        QCOMPARE(main().windowTitle(), QStringLiteral("Mirvane"));
    }

    void savingAndOpeningGoesThroughTheFileAndTheRecentList()
    {
        start();
        stroke(&board(), QPoint(100, 100), QPoint(300, 200));
        const QString path = dir_.filePath(QStringLiteral("saved.lec"));
        prompts_->saveAnswer = path;
        command(ID_FILE_SAVE);
        // The lecture has no file yet, so a plain Save has to ask, proposing its title with the
        // extension added.
        QCOMPARE(prompts_->saveProposals, QStringList{QStringLiteral("Lecture1.lec")});
        QCOMPARE(prompts_->saveFilters, QStringList{QStringLiteral("Mirvane Files (*.lec)")});
        QVERIFY(QFile::exists(path));
        QVERIFY(!docs().active()->isModified());
        QCOMPARE(main().statusText(), QStringLiteral("saved.lec saved."));
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("saved.lec / Board 1"));
        // The list holds absolute paths. value(0) gives an empty string for an empty list, so a
        // missing entry fails the comparison instead of stopping the run.
        QCOMPARE(docs().recentFiles().files().value(0), QFileInfo(path).absoluteFilePath());
        QSettings settings(QStringLiteral("Mirvane"), QStringLiteral("Mirvane"));
        // Read through a settings object of the test's own: the entry has to be stored under its
        // key, and not only be in the program's list.
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
                 QFileInfo(path).absoluteFilePath());
        // Counted now, because the document goes with the program in the reset that follows.
        const int events = docs().active()->doc().boards[0].count();

        // Started again on that file, as from the command line.
        app_.reset();
        start({path});
        QCOMPARE(docs().count(), 1);
        QCOMPARE(docs().active()->doc().boards[0].count(), events);
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("saved.lec / Board 1"));
    }

    void aLoadedLectureOpensAWindowPerBoardEachAtItsEnd()
    {
        start({QStringLiteral(MIRVANE_SAMPLE_LECTURE)});
        QCOMPARE(docs().count(), 1);
        const CScribbleDoc& doc = docs().active()->doc();
        QCOMPARE(doc.boardCount, 2);
        QCOMPARE(titles(), (QStringList{"sample.lec / Board 1", "sample.lec / Board 2"}));
        // Positions are in chunks of 100 ms: board 1 stands at 3.0 s and board 2 at 1.0 s, each at
        // the end of its own sound.
        QCOMPARE(doc.boardPosition[0], 30);
        QCOMPARE(doc.boardPosition[1], 10);
        // The focused window is the one the heartbeat drives, on its own board.
        BoardWidget* focused = main().activeBoard();
        QVERIFY(focused);
        // Which window ends up in front is left open; what matters is that the focused view, the
        // focused board and the audio manager's board agree. The first is waited for, since focus
        // comes through the event loop.
        QTRY_VERIFY(doc.focusView == &focused->view());
        QCOMPARE(doc.focusBoard, focused->view().boardIndex());
        QCOMPARE(doc.audio->getCurrentBoard(), focused->view().boardIndex());
        // Board 1's drawing is on its window.
        const QImage shot = frameTitled(QStringLiteral("sample.lec / Board 1"))->board().grab().toImage();
        bool inkedSomewhere = false;
        // Looks at every second pixel in each direction, a quarter of them all, which is enough to
        // find a drawing. The flag stands in both loop conditions so that the first hit ends the
        // whole search.
        for (int y = 0; y < shot.height() && !inkedSomewhere; y += 2)
            for (int x = 0; x < shot.width() && !inkedSomewhere; x += 2)
                inkedSomewhere = (shot.pixel(x, y) & 0xffffff) != 0xffffff;
        QVERIFY(inkedSomewhere);
    }

    void aDamagedLectureOnTheCommandLineEndsStartUpWithItsMessage()
    {
        const QString path = dir_.filePath(QStringLiteral("damaged.lec"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a lecture at all");
        file.close();
        app_ = std::make_unique<CScribbleApp>();
        // A damaged file makes initInstance() return false, so start(), which requires success,
        // cannot be used. The main window exists all the same, and docs() is asked for its count
        // below.
        QVERIFY(!app_->initInstance({QStringLiteral("--no-splash"), path}));
        QCOMPARE(prompts_->messages.size(), 1);
        // Only the beginning is fixed, with the file's name and without its folder. The reason
        // that follows may be worded freely.
        QVERIFY(prompts_->messages.front().startsWith(QStringLiteral("Mirvane|Could not open damaged.lec: ")));
        QCOMPARE(docs().count(), 0);
    }

    void importImage_data()
    {
        // Runs once, before init() has run for its first row, so it may use dir_ and
        // writePicture() but neither the prompts nor a program.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("png") << writePicture("p.png", "png") << true;
        QTest::newRow("jpg") << writePicture("p.jpg", "jpeg") << true;
        QTest::newRow("jpeg") << writePicture("scan.jpeg", "jpeg") << true;
        QTest::newRow("bmp") << writePicture("p.bmp", "bmp") << true;
        // Qt writes no GIF: the smallest one by hand, 1 x 1 black pixel (opaque: a
        // transparent one is flattened onto white on import).
        const QString gif = dir_.filePath(QStringLiteral("p.gif"));
        QFile f(gif);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAAAAAAALAAAAAABAAEAAAICRAEAOw=="));
        f.close();
        QTest::newRow("gif") << gif << true;
        const QString broken = dir_.filePath(QStringLiteral("broken.png"));
        QFile b(broken);
        // Begins with the PNG signature and goes on as plain text: the file is recognised as a PNG
        // and then fails to decode, which is another way to fail than an unknown format.
        if (b.open(QIODevice::WriteOnly))
            b.write(QByteArray("\x89PNG\r\n\x1a\n but then nothing", 24));
        b.close();
        QTest::newRow("broken") << broken << false;
        // The content decides, never the name: a PNG under another picture's name
        // is taken, and what Qt could decode too, but is none of the four, is not.
        const auto write = [this](const char* name, const QByteArray& bytes) {
            // Returns the path even when the file could not be opened. The lambda captures this
            // only to reach dir_.
            QFile out(dir_.filePath(QLatin1String(name)));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
            return out.fileName();
        };
        QFile png(writePicture("real.png", "png"));
        // Should the picture not open, an empty array is written instead, and the row then fails
        // as a picture that does not decode.
        QTest::newRow("png named jpg") << write("png.jpg", png.open(QIODevice::ReadOnly) ? png.readAll() : QByteArray())
                                       << true;
        QTest::newRow("svg named png")
            << write("drawing.png", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                                    "<rect width='40' height='30' fill='red'/></svg>")
            << false;
        // A drawing that would pull another of the lecturer's files into the lecture.
        QTest::newRow("svg with a picture of a file")
            << write("linked.gif", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                   "width='40' height='30'><image width='40' height='30' xlink:href='file://"
                                       + QFile::encodeName(png.fileName()) + "'/></svg>")
            << false;
        QTest::newRow("portable bitmap named bmp") << write("p1.bmp", "P1\n2 2\n1 0\n0 1\n") << false;
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("none.png")) << false;
    }

    // Whether a file dialog's first filter would show the file.
    static bool firstFilterShows(const QString& filters, const QString& file)
    {
        // Takes the filter apart in steps: "All pictures (*.jpg *.png);;PNG Files (*.png)" gives
        // the part before ";;", then what is between the brackets, then "*.jpg" and "*.png". One
        // pattern that fits the file's name, without regard to case, is enough.
        const QString first = filters.section(QStringLiteral(";;"), 0, 0);
        const QString patterns = first.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(QFileInfo(file).fileName())
                    .hasMatch())
                return true;
        return false;
    }

    void importImage()
    {
        QFETCH(QString, file);
        QFETCH(bool, decodes);
        start();
        CScribbleDoc& doc = docs().active()->doc();
        QVERIFY(main().isCommandEnabled(CMD_IMPORT_IMAGE));
        // The thick pen, because the plain pen is what a new lecture starts with. Going back to
        // the tool used before can then be told apart from going back to the default.
        command(CMD_THICK_PEN);
        prompts_->openAnswer = file;
        command(CMD_IMPORT_IMAGE);
        QCOMPARE(prompts_->openFilters,
                 QStringList{"All pictures (*.jpg *.jpeg *.bmp *.png *.gif);;JPG Files (*.jpg *.jpeg);;"
                             "Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)"});
        QCOMPARE(prompts_->openCaptions, QStringList{QStringLiteral("Import Image")});
        QVERIFY(firstFilterShows(prompts_->openFilters.front(), file));
        if (!decodes) {
            // The file by its name and the reason, with the error sign.
            const QString why = QFile::exists(file) ? QStringLiteral("it is not a JPEG, BMP, PNG or GIF picture that can be decoded")
                                                    : QStringLiteral("the file does not exist");
            // Both values go into one arg() call, which fills the places in a single pass. With
            // two calls a "%2" in a file's name would be taken for the second place.
            const QString error =
                QStringLiteral("Mirvane|Could not import %1: %2.").arg(QFileInfo(file).fileName(), why);
            // An error is recorded in messages and in errors alike. Comparing both whole shows
            // that there was one message and that it carried the error sign.
            QCOMPARE(prompts_->messages, QStringList{error});
            QCOMPARE(prompts_->errors, QStringList{error});
            QVERIFY(!doc.pendingImage);
            QCOMPARE(doc.mode, EVENTKIND_THICKPEN);
            // A refused file ends the case here; what follows needs a pending picture to place.
            return;
        }
        QVERIFY(prompts_->messages.isEmpty());
        QVERIFY(doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_IMAGE);
        // Two clicks, lower right first, place it; then the thick pen is back.
        BoardWidget& b = board();
        // The clicks come in reverse order on purpose: the corner of the placed picture must be
        // the upper left of the two, wherever the first click was.
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(300, 250));
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(doc.boards[0].count(), 2);  // the picture and its end-of-action marker
        const Event& placed = doc.boards[0][0];
        QCOMPARE(placed.kind, EVENTKIND_IMAGE);
        QVERIFY(placed.image);
        // The event stores board coordinates, not window pixels, so the expected corner goes
        // through the view's own conversion. That gives an optional, which is checked before it is
        // used.
        const std::optional<BoardPoint> corner = b.view().renderer().boardPoint(100, 100);
        QVERIFY(corner);
        QCOMPARE(placed.x, corner->x);
        QCOMPARE(placed.y, corner->y);
        // Taking the second click minus the first would give negative sizes here, (100 - 300, 100
        // - 250), so positive ones show that the corners were put in order.
        QVERIFY(placed.width > 0 && placed.height > 0);
        QVERIFY(!doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_THICKPEN);
        // The middle of the rectangle from (100, 100) to (300, 250). The pictures are plain red or
        // black, so this holds whatever size the file had, down to the GIF of one pixel.
        QVERIFY(inked(&b, QPoint(200, 175)));
    }

    void aSecondImportReplacesThePendingPictureAndFailingLeavesThePen()
    {
        start();
        CScribbleDoc& doc = docs().active()->doc();
        prompts_->openAnswer = writePicture("first.png", "png");
        command(CMD_IMPORT_IMAGE);
        const auto first = doc.pendingImage;
        QVERIFY(first);
        prompts_->openAnswer = writePicture("second.bmp", "bmp");
        command(CMD_IMPORT_IMAGE);
        QVERIFY(doc.pendingImage && doc.pendingImage != first);
        // The second import starts while the mode is already that of the first picture. The tool
        // to go back to must stay the pen; storing the current mode again would leave the lecture
        // in picture mode for good.
        QCOMPARE(doc.modeBeforeImage, EVENTKIND_PEN);
        prompts_->openAnswer = dir_.filePath(QStringLiteral("none.gif"));
        command(CMD_IMPORT_IMAGE);
        // The failed import also drops the picture still pending from the one before, and the pen
        // comes back with it.
        QVERIFY(!doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_PEN);
        // A cancelled dialog changes nothing.
        prompts_->openAnswer = writePicture("third.png", "png");
        command(CMD_IMPORT_IMAGE);
        const auto third = doc.pendingImage;
        // An empty answer stands for a cancelled dialog. Unlike a file that fails, it leaves the
        // pending picture and the mode untouched.
        prompts_->openAnswer.clear();
        command(CMD_IMPORT_IMAGE);
        QCOMPARE(doc.pendingImage, third);
        QCOMPARE(doc.mode, EVENTKIND_IMAGE);
    }

    void boardWindowsAreRenumberedByInsertSwapAndDelete()
    {
        start();
        // A pattern for arg(); the short name keeps the lists of expected titles readable.
        const QString L = QStringLiteral("Lecture1 / Board %1");
        command(CMD_INSERT_BOARD);
        command(CMD_INSERT_BOARD);
        QCOMPARE(titles(), (QStringList{L.arg(1), L.arg(2), L.arg(3)}));
        CScribbleDoc& doc = docs().active()->doc();
        QCOMPARE(doc.boardCount, 3);

        // Draw on Board 1, then move it behind Board 2.
        CChildFrame* first = frameTitled(L.arg(1));
        // The inserted boards have taken the front, so the first window is activated and given the
        // keyboard before the stroke and the swap. Both commands further down work on the board in
        // focus.
        main().mdiArea().setActiveSubWindow(first);
        first->board().setFocus();
        QCOMPARE(doc.focusBoard, 0);
        stroke(&first->board(), QPoint(100, 100), QPoint(200, 200));
        command(CMD_SWAP_WITH_NEXT);
        // The window stays with its drawing and gets the new number. The set of titles is the same
        // as before, which is why this one window and the contents of boards 0 and 1 are checked
        // as well.
        QCOMPARE(first->windowTitle(), L.arg(2));
        QCOMPARE(titles(), (QStringList{L.arg(1), L.arg(2), L.arg(3)}));
        QVERIFY(doc.boards[0].isEmpty());
        QVERIFY(!doc.boards[1].isEmpty());

        // The board with drawing refuses to go, with the message.
        command(CMD_DELETE_BOARD);
        // Waited for, since the message need not have come when the command returns. The drawn
        // board is still the one in focus after the swap, so it is the one refused.
        QTRY_COMPARE(prompts_->messages.size(), 1);
        QCOMPARE(prompts_->messages.front(),
                 QStringLiteral("Message|You can only delete a board if it is empty.\n"
                                "Please erase the board before deleting it."));
        QCOMPARE(frames().size(), 3);

        // The empty first board goes; the others move down by one.
        CChildFrame* empty = frameTitled(L.arg(1));
        main().mdiArea().setActiveSubWindow(empty);
        empty->board().setFocus();
        command(CMD_DELETE_BOARD);
        QTRY_COMPARE(frames().size(), 2);
        QCOMPARE(titles(), (QStringList{L.arg(1), L.arg(2)}));
        // The drawn window has gone from 1 to 2 in the swap and back to 1 now that the board
        // before it is deleted, and its drawing is in boards[0] again.
        QCOMPARE(first->windowTitle(), L.arg(1));
        QCOMPARE(doc.boardCount, 2);
        QVERIFY(!doc.boards[0].isEmpty());
    }

    void tilingShowsEveryBoardWindowWhole()
    {
        start();
        command(CMD_INSERT_BOARD);
        QCOMPARE(frames().size(), 2);
        command(ID_WINDOW_TILE);
        // What reaches the screen, not a fresh rendering of the widget.
        QTRY_VERIFY([&] {
            // Evaluated again by QTRY_VERIFY until it holds or time runs out, because resizing and
            // painting after the tiling take several turns of the event loop.
            const QImage screen = main().screen()->grabWindow(main().winId()).toImage();
            for (CChildFrame* f : frames()) {
                BoardWidget& b = f->board();
                // A buffer still of the old size means the board has not been painted since it was
                // resized; the pixels are not worth reading yet.
                if (b.backBuffer().size() != b.size())
                    return false;
                // The two lower corners, three pixels in from the edges: a board that was drawn
                // too small or is partly covered shows another colour than white there first.
                for (const QPoint corner : {QPoint(2, b.height() - 3), QPoint(b.width() - 3, b.height() - 3)})
                    if ((screen.pixel(b.mapTo(&main(), corner)) & 0xffffff) != 0xffffff)
                        return false;
            }
            return true;
        }());
    }

    void closingTheLastBoardWindowClosesTheLecture()
    {
        start();
        stroke(&board(), QPoint(100, 100), QPoint(200, 150));
        prompts_->saveChanges = Prompts::SaveAnswer::Cancel;
        // Closing the window directly takes the path of its close box rather than a menu command.
        // The refused close must leave window and lecture in place, so the same frame can be
        // closed again below.
        frames().front()->close();
        QCOMPARE(prompts_->questions.size(), 1);
        QCOMPARE(docs().count(), 1);
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        frames().front()->close();
        // The lecture goes through the event loop after its last window, so its end is waited for.
        QTRY_COMPARE(docs().count(), 0);
        QVERIFY(frames().isEmpty());
    }

    void theToolbarHasItsButtonsInOrderWithTipsAndPrompts()
    {
        start();
        QStringList tips;
        int separators = 0;
        for (QAction* a : main().toolBar().actions()) {
            // Separators are actions too, without a tip or an icon, and would otherwise spoil the
            // list and fail the check for icons.
            if (a->isSeparator()) {
                ++separators;
                continue;
            }
            tips.append(a->toolTip());
            QVERIFY2(!a->icon().isNull(), qPrintable(a->toolTip()));
        }
        QCOMPARE(separators, 4);
        QCOMPARE(tips, (QStringList{"New", "Open", "Save", "To Beginning", "Really Fast Backward", "Fast Backward",
                                    "Stop", "Record", "Play", "Fast Forward", "Really Fast Forward", "To End",
                                    "Black", "Red", "Green", "Blue", "Grey", "Brown", "Purple", "Cyan", "Yellow",
                                    "Pen", "Thick pen", "Line Segment", "Circle", "Grid", "Erase rectangle",
                                    "Pointer", "Cancel Pending Drawing"}));
        // The tip shown at the button and the prompt in the status line are separate texts; this
        // looks at one prompt.
        QCOMPARE(main().action(CMD_POINTER)->statusTip(), QStringLiteral("Places a pointer on the screen"));
        // Stopped at the end of an empty board: Play and Record, not Stop.
        QVERIFY(main().action(CMD_RECORD)->isEnabled());
        QVERIFY(main().action(CMD_EXPORT_FINAL_BOARD_IMAGE)->isEnabled());
        QVERIFY(main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
    }

    void keysReachTheBoardAsTheirCodes_data()
    {
        // A code of 0 means that the board leaves the key to others. Codes without a name here are
        // written as numbers, such as 0x34 for the 4 above the letters and 0x64 for the one on the
        // keypad, which Qt reports as the same key and tells apart by KeypadModifier alone.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::newRow("letter") << int(Qt::Key_P) << 0 << KEY_P;
        QTest::newRow("digit row") << int(Qt::Key_4) << 0 << 0x34;
        QTest::newRow("keypad digit") << int(Qt::Key_4) << int(Qt::KeypadModifier) << 0x64;
        QTest::newRow("comma") << int(Qt::Key_Comma) << 0 << KEY_COMMA;
        QTest::newRow("less, shifted comma") << int(Qt::Key_Less) << int(Qt::ShiftModifier) << KEY_COMMA;
        QTest::newRow("full stop") << int(Qt::Key_Period) << 0 << KEY_FULL_STOP;
        QTest::newRow("keypad full stop") << int(Qt::Key_Period) << int(Qt::KeypadModifier) << KEY_NUMPAD_DECIMAL;
        QTest::newRow("keypad comma") << int(Qt::Key_Comma) << int(Qt::KeypadModifier) << KEY_NUMPAD_SEPARATOR;
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << KEY_F7;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << KEY_LEFT;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << KEY_ESCAPE;
        QTest::newRow("space is no key of ours") << int(Qt::Key_Space) << 0 << 0;
        // Tab is a key of the board, which does nothing there, not a focus move.
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << 0x09;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0x09;
        // Control and Alt combinations are the menus' and accelerators'.
        QTest::newRow("Ctrl+F4 is no Circle") << int(Qt::Key_F4) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Ctrl+F6 is no Erase Rectangle") << int(Qt::Key_F6) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+R is no Record") << int(Qt::Key_R) << int(Qt::AltModifier) << 0;
        QTest::newRow("Ctrl+K is no Kill") << int(Qt::Key_K) << int(Qt::ControlModifier) << 0;
    }

    void keysReachTheBoardAsTheirCodes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        // A static function without any state, so no program is started, and cleanup() finds app_
        // empty.
        QCOMPARE(BoardWidget::keyCode(key, Qt::KeyboardModifiers(modifiers)), code);
    }

    void closingOneOfTwoLecturesLeavesTheOtherItsHeartbeat_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("File Close") << false;
        QTest::newRow("close box of its last window") << true;
    }

    void closingOneOfTwoLecturesLeavesTheOtherItsHeartbeat()
    {
        QFETCH(bool, closeBox);
        start();
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        LectureDocument* kept = docs().active();
        // Made directly, since the File New command would replace the unchanged lecture instead of
        // adding a second one.
        LectureDocument* closing = docs().newDocument();
        QCOMPARE(docs().count(), 2);
        QCOMPARE(docs().active(), closing);
        // The new lecture has taken over the heartbeat. Without this check the case could pass
        // although the heartbeat had never left the first lecture.
        QCOMPARE(CScribbleDoc::timerDocument(), &closing->doc());
        // Closing the only window and the File Close command reach the end of the lecture by
        // different ways, and the heartbeat has to go back to the other one after both.
        if (closeBox)
            closing->frames().front()->close();
        else
            command(ID_FILE_CLOSE);
        QTRY_COMPARE(docs().count(), 1);
        QCOMPARE(docs().active(), kept);
        // The lecture left has the keyboard: the heartbeat drives it again.
        QCOMPARE(CScribbleDoc::timerDocument(), &kept->doc());
        QVERIFY(static_cast<HeartbeatTimer&>(main().heartbeat()).running());
        BoardWidget& b = board();
        stroke(&b, QPoint(100, 100), QPoint(200, 150));
        // Playback stops by itself only when ticks arrive, so reaching the stopped state proves
        // that the heartbeat works for this lecture, beyond the pointer and the running timer
        // checked above.
        QTest::keyClick(&b, Qt::Key_P);
        QTRY_COMPARE_WITH_TIMEOUT(kept->doc().transportState, DOCSTATE_STOP, 5000);
    }

    void tappingAltForTheMenusKeepsTheRecordingGoing()
    {
        start();
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        BoardWidget& b = board();
        b.setFocus();
        QTRY_VERIFY(b.hasFocus());
        CScribbleDoc& doc = b.lecture().doc();
        QTest::keyClick(&b, Qt::Key_R);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        // The menu bar takes the keyboard while its menus are walked with it.
        QTest::keyClick(&b, Qt::Key_Alt, Qt::AltModifier);
        // The keyboard has really left the board. Without this the checks that follow would hold
        // trivially, with no change of focus for the recording to survive.
        QVERIFY(QApplication::focusWidget() != &b);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        // The lecture still counts the board as its focused view although Qt has given the
        // keyboard to the menu bar; that difference is what keeps the recorder going.
        QCOMPARE(doc.focusView, &b.view());
        // Sent to whatever widget has the keyboard now, as Escape typed by the user would be, to
        // leave the menus again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(b.hasFocus());
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QCOMPARE(doc.focusBoard, 0);
    }

    void digitAndFunctionKeysChooseColourAndTool()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_2);
        QTest::keyClick(&b, Qt::Key_F6);
        const CScribbleDoc& doc = b.lecture().doc();
        // The digit is the colour's number as it stands, with no offset. The second key changes
        // the tool and has to leave that colour alone.
        QCOMPARE(doc.color, 2);
        QCOMPARE(doc.mode, EVENTKIND_ERASE);
    }
    void lecturesDroppedOnTheMainWindowAreOpened()
    {
        start();
        // Outlives the events below, which keep only a pointer to it.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral(MIRVANE_SAMPLE_LECTURE))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &drop);
        // Beside the new lecture, which a drop does not close.
        QCOMPARE(docs().count(), 2);
        // One window of the new lecture and two for the boards of the sample.
        QCOMPARE(frames().size(), 3);
        // Dropped again, the open lecture is brought forward instead.
        QDropEvent again(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &again);
        QCOMPARE(docs().count(), 2);
        QCOMPARE(docs().active()->doc().title, QStringLiteral("sample.lec"));
    }

    // A copy of the sample under a name of those bytes, in a folder of its own,
    // made and read without Qt's conversion of names.
    QByteArray copySampleAs(const QByteArray& name)
    {
        // An empty result means failure, which the caller checks before it starts a program.
        QFile sample(QStringLiteral(MIRVANE_SAMPLE_LECTURE));
        if (!sample.open(QIODevice::ReadOnly))
            return {};
        QDir(dir_.path()).mkpath(QStringLiteral("native"));
        const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("native"))) + '/' + name;
        QFile copy;
        // Opened through the system call, so the bytes of the name reach the file system as they
        // are. AutoCloseHandle passes the descriptor on to the QFile, which closes it, with the
        // data written out, when it goes at the return.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !copy.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return {};
        copy.write(sample.readAll());
        return path;
    }
    // As the system has them: QDir loses names that are not UTF-8.
    static QList<QByteArray> namesIn(const QByteArray& folder)
    {
        // Empty when the folder cannot be opened. Names that begin with a dot are left out, which
        // covers the folder's entries for itself and its parent.
        QList<QByteArray> names;
        if (DIR* d = ::opendir(folder.constData())) {
            while (const dirent* e = ::readdir(d))
                if (e->d_name[0] != '.')
                    names.append(e->d_name);
            ::closedir(d);
        }
        // readdir() promises no order, so the names are sorted for comparison with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A save puts a new file in the old one's place.
    static ino_t fileOf(const QByteArray& path)
    {
        // The inode number tells whether a path still leads to the same file; 0 stands for no
        // file. After a save the number has to be another one, though the name is the same.
        struct stat st {};
        return ::stat(path.constData(), &st) == 0 ? st.st_ino : 0;
    }

    void lecturesWhoseNamesAreNotUtf8OpenAndSaveUnderTheirOwnBytes()
    {
        // The bytes 0xff and 0xe9 as they stand here are not valid UTF-8. The full stop after each
        // ends the hexadecimal escape; a letter from a to f in its place would be read as part of
        // the number.
        const QByteArray named = copySampleAs("given\xff.lec");
        const QByteArray dropped = copySampleAs("dropped\xe9.lec");
        QVERIFY(!named.isEmpty() && !dropped.isEmpty());
        const ino_t namedBefore = fileOf(named);
        const ino_t droppedBefore = fileOf(dropped);
        start({fileNameFromNative(named)});
        QCOMPARE(docs().count(), 1);
        QCOMPARE(docs().active()->doc().boardCount, 2);

        QMimeData data;
        // The list of addresses is written by hand, since a QUrl made from a QString would bring
        // in the very conversion to be avoided. The byte 0xe9 becomes %E9, the slashes stay as
        // they are, and the line ends with CR and LF as the format asks.
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + QByteArray(dropped).toPercentEncoding("/") + "\r\n");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &drop);
        QCOMPARE(docs().count(), 2);

        // Both saved over themselves, not beside under another name.
        for (LectureDocument* lecture : docs().documents())
            QVERIFY(docs().save(*lecture));
        // No caption means that no Save As dialog came up: each lecture knew its own file, the
        // dropped one as well as the one from the command line.
        QVERIFY(prompts_->saveCaptions.isEmpty());
        QVERIFY(prompts_->messages.isEmpty());
        // Tested against 0 first, because a file that has vanished would also differ from the
        // number noted before.
        QVERIFY(fileOf(named) != 0 && fileOf(named) != namedBefore);
        QVERIFY(fileOf(dropped) != 0 && fileOf(dropped) != droppedBefore);
        // Exactly these two names: a save under a converted name would show up as a third file in
        // the folder.
        QCOMPARE(namesIn(QFile::encodeName(dir_.filePath(QStringLiteral("native")))), (QList<QByteArray>{"dropped\xe9.lec", "given\xff.lec"}));
        app_.reset();
        // QTemporaryDir cannot name them to remove them.
        ::unlink(named.constData());
        ::unlink(dropped.constData());
    }

    void theExportCommandWritesTheMovieInSlices()
    {
        start({QStringLiteral(MIRVANE_SAMPLE_LECTURE)});
        const QString movie = dir_.filePath(QStringLiteral("sample.swf"));
        prompts_->saveAnswer = movie;
        QVERIFY(main().isCommandEnabled(CMD_EXPORT_SWF));
        command(CMD_EXPORT_SWF);
        QCOMPARE(prompts_->saveFilters, QStringList{QStringLiteral("Macromedia Flash Files (*.swf);;All Files (*.*)")});
        const CScribbleDoc& doc = docs().active()->doc();
        // The command returns with the export only begun. The heartbeat carries it on slice by
        // slice, so the window stays alive, and the end has to be waited for.
        QCOMPARE(doc.transportState, DOCSTATE_EXPORT);
        QCOMPARE(prompts_->saveCaptions.size(), 1);
        QVERIFY(prompts_->saveCaptions.front() != QStringLiteral("Save As"));
        // The heartbeat runs it to the end, showing its progress meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 20000);
        QFile file(movie);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The three letters that open an uncompressed Flash file.
        QCOMPARE(file.read(3), QByteArray("FWS"));
        QVERIFY(prompts_->messages.isEmpty());
        // Where the movie went, through the ticks, until the lecturer acts.
        const QString exported = QStringLiteral("Exported %1.").arg(QFileInfo(movie).fileName());
        QCOMPARE(main().statusText(), exported);
        QTest::qWait(300);  // four heartbeats
        QCOMPARE(main().statusText(), exported);
        BoardWidget& b = board();
        b.setFocus();
        // Choosing a colour is the act that lifts the message: the usual line comes back and
        // already names the new colour.
        QTest::keyClick(&b, Qt::Key_3);
        QTRY_VERIFY(main().statusText().endsWith(QStringLiteral(" stopped (pen, green)")));
    }

    void anExportRunsWhenTheFocusDoesNotComeBackAfterItsDialog_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("flash") << CMD_EXPORT_SWF << "movie.swf";
        QTest::newRow("video") << CMD_EXPORT_VIDEO << "movie.mp4";
        QTest::newRow("web page") << CMD_EXPORT_WEB_PAGE << "page.html";
    }

    void anExportRunsWhenTheFocusDoesNotComeBackAfterItsDialog()
    {
        QFETCH(int, command);
        QFETCH(QString, file);
        start({QStringLiteral(MIRVANE_SAMPLE_LECTURE)});
        BoardWidget& b = board();
        focusBoard(b);
        prompts_->saveAnswer = dir_.filePath(file);
        // A file from an earlier run of this row would satisfy the check on the size at the end,
        // so it is removed first.
        QFile::remove(prompts_->saveAnswer);
        // A real dialog takes the keyboard; once it is gone nothing activates
        // the main window again, as where no window manager runs.
        prompts_->saveDialogMs = 200;
        // The fetched column is also called command and hides the method, hence the this.
        this->command(command);
        prompts_->saveDialogMs = 0;
        const CScribbleDoc& doc = docs().active()->doc();
        QCOMPARE(doc.transportState, DOCSTATE_EXPORT);
        // Establishes the situation under test: the export has begun and the board is without the
        // keyboard. If the focus had come back by itself, the rest would prove nothing.
        QVERIFY(!b.hasFocus());
        // The longest wait of the cases here, since the video and web page rows share it with the
        // Flash movie.
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 60000);
        QVERIFY(QFileInfo(prompts_->saveAnswer).size() > 0);
        QVERIFY(prompts_->messages.isEmpty());
        QCOMPARE(main().statusText(),
                 QStringLiteral("Exported %1.").arg(QFileInfo(prompts_->saveAnswer).fileName()));
    }

    void escapeCancelsTheExportAndSaysSo()
    {
        start({QStringLiteral(MIRVANE_SAMPLE_LECTURE)});
        prompts_->saveAnswer = dir_.filePath(QStringLiteral("cancelled.swf"));
        BoardWidget& b = board();
        focusBoard(b);
        command(CMD_EXPORT_SWF);
        QCOMPARE(docs().active()->doc().transportState, DOCSTATE_EXPORT);
        QTest::keyClick(&b, Qt::Key_Escape);
        QCOMPARE(docs().active()->doc().transportState, DOCSTATE_STOP);
        QCOMPARE(main().statusText(), QStringLiteral("Export cancelled"));
        // Long enough for several heartbeats, whose ticks must not write the ordinary status over
        // the notice.
        QTest::qWait(300);
        QCOMPARE(main().statusText(), QStringLiteral("Export cancelled"));
        // Nothing is left under the chosen name, so a half-written movie cannot be taken for a
        // finished one.
        QVERIFY(!QFile::exists(prompts_->saveAnswer));
        // A click on the board is the next action.
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(50, 50));
        QTRY_VERIFY(main().statusText().contains(QStringLiteral("stopped")));
    }

    void theCircleDialogFromF4SetsTheTool()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        bool shown = false;
        // Set before the key, as the dialog holds up the key press until it closes. The timer
        // fills it in from inside its event loop.
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            shown = dialog && dialog->windowTitle() == QStringLiteral("Circle Properties");
            if (!dialog)
                return;
            // The fields are found by their object names, which must be kept when the dialog is
            // changed. A field not found is passed over, so that Return still closes the dialog
            // and the case fails on the values instead of hanging.
            auto* fixed = dialog->findChild<QAbstractButton*>(QStringLiteral("fixedRadio"));
            auto* radius = dialog->findChild<QLineEdit*>(QStringLiteral("radiusEdit"));
            if (fixed)
                fixed->setChecked(true);
            if (radius)
                radius->setText(QStringLiteral("250"));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QTest::keyClick(&b, Qt::Key_F4);
        QVERIFY(shown);
        const CScribbleDoc& doc = b.lecture().doc();
        QCOMPARE(doc.mode, EVENTKIND_CIRCLE);
        QCOMPARE(doc.fixedRadius, 250);
        // The radius goes to two places, the lecture and the values remembered for the next
        // dialog. The second outlives the program, which is why init() resets it.
        QCOMPARE(tooloptions::lastCircle.fixedRadius, 250);
    }

    void acceleratorsReachTheirCommands()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        // Makes sure that the two presses of F9 are seen to switch on and off again from a known
        // start.
        QVERIFY(!display::zoomOn);
        QTest::keyClick(&b, Qt::Key_F9);
        QVERIFY(display::zoomOn);
        QTest::keyClick(&b, Qt::Key_F9);
        QVERIFY(!display::zoomOn);
        const QString path = dir_.filePath(QStringLiteral("accel.lec"));
        prompts_->saveAnswer = path;
        QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(path));
    }

    void theMainWindowFitsTheScreenAtFirstAndThenOpensWhereItWasLeft()
    {
        start();
        const QRect area = main().screen()->availableGeometry();
        // The window itself; a window manager's frame goes round it.
        QVERIFY2(main().width() <= area.width() * 9 / 10 && main().height() <= area.height() * 9 / 10,
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(main().width())
                                .arg(main().height())
                                .arg(area.width())
                                .arg(area.height())));
        // Centred, with four pixels of slack over both directions together for halves lost in
        // rounding.
        QVERIFY((main().geometry().center() - area.center()).manhattanLength() <= 4);

        // Moved, resized and the toolbar put on the left; the program is left through Exit.
        const QRect place(area.topLeft() + QPoint(30, 20), QSize(520, 410));
        main().setGeometry(place);
        main().addToolBar(Qt::LeftToolBarArea, &main().toolBar());
        // Waited for, because a window system may apply a new geometry later. Leaving before that
        // would store the old place.
        QTRY_COMPARE(main().geometry(), place);
        command(ID_APP_EXIT);
        QVERIFY(!main().isVisible());
        app_.reset();

        start();
        // Compared at once and not waited for: the window has to open in its place, not move there
        // afterwards.
        QCOMPARE(main().geometry(), place);
        QCOMPARE(main().toolBarArea(&main().toolBar()), Qt::LeftToolBarArea);
    }

    void fileDialogsStartInTheLecturesFolderElseTheLastOneUsed()
    {
        const QString folder = dir_.filePath(QStringLiteral("talks"));
        QVERIFY(QDir().mkpath(folder));
        start();
        // Never saved and nothing chosen yet: not the folder the program was started in.
        command(ID_FILE_SAVE_AS);
        QCOMPARE(prompts_->saveFolders.size(), 1);
        // The second half allows for a run started in the home folder, where the current folder is
        // a proper answer too.
        QVERIFY(prompts_->saveFolders.last() != QDir::currentPath() || QDir::currentPath() == QDir::homePath());
        QVERIFY(QFileInfo(prompts_->saveFolders.last()).isDir());
        QCOMPARE(prompts_->saveCaptions.last(), QStringLiteral("Save As"));

        stroke(&board(), QPoint(100, 100), QPoint(200, 150));
        prompts_->saveAnswer = QDir(folder).filePath(QStringLiteral("week1.lec"));
        command(ID_FILE_SAVE_AS);
        QVERIFY(QFile::exists(prompts_->saveAnswer));
        // The lecture in front is in talks: every dialog for it starts there.
        prompts_->saveAnswer.clear();
        command(CMD_IMPORT_IMAGE);
        // The answers are empty from here on, so the dialogs are cancelled and nothing is imported
        // or exported. Only the folder each one starts in is of interest.
        QCOMPARE(prompts_->openFolders.last(), folder);
        command(CMD_EXPORT_SWF);
        QCOMPARE(prompts_->saveFolders.last(), folder);
        // The lecture's name without its extension, unlike the proposal when saving, which carries
        // .lec.
        QCOMPARE(prompts_->saveProposals.last(), QStringLiteral("week1"));
        QCOMPARE(prompts_->saveCaptions.last(), QStringLiteral("Export as Flash Movie"));

        // With no lecture left the Open dialog starts in the folder used last,
        // and so does the next run's.
        command(ID_FILE_OPEN);
        QCOMPARE(docs().count(), 0);
        QCOMPARE(prompts_->openFolders.last(), folder);
        app_.reset();
        start();
        command(ID_FILE_SAVE_AS);
        // The lecture of the new run has no file and so no folder of its own; the folder can only
        // come from the settings the first run left behind.
        QCOMPARE(prompts_->saveFolders.last(), folder);
    }

    void theRecentLecturesAreNumberedAboveExitAndAGoneOneIsTakenOff()
    {
        QStringList files;
        for (int i = 1; i <= 5; ++i) {
            files.append(dir_.filePath(QStringLiteral("recent%1.lec").arg(i)));
            // QFile::copy() does not overwrite, so a file left in the shared folder would make it
            // fail.
            QFile::remove(files.last());
            QVERIFY(QFile::copy(QStringLiteral(MIRVANE_SAMPLE_LECTURE), files.last()));
        }
        start();
        // Opened in the order 1 to 5, so the list reads 5, 4, 3, 2 and the first file has fallen
        // off its end.
        for (const QString& f : files)
            QVERIFY(docs().openDocument(f));
        QVERIFY(docs().closeAll());
        QCOMPARE(main().statusText(), QStringLiteral("Ready"));

        // The newest first, four of them, in the File menu that shows now.
        const QList<QAction*> recent = main().recentFileActions();
        QCOMPARE(recent.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(recent[i]->text().startsWith(QStringLiteral("&%1 ").arg(i + 1)), qPrintable(recent[i]->text()));
            // The texts count from 1 while the index starts at 0: entry 0 begins with "&1 " and
            // ends with recent5.lec, entry 3 begins with "&4 " and ends with recent2.lec.
            QVERIFY2(recent[i]->text().endsWith(QStringLiteral("recent%1.lec").arg(5 - i)), qPrintable(recent[i]->text()));
        }
        QMenu* file = main().menuBar()->actions().front()->menu();
        QVERIFY(file);
        const QList<QAction*> items = file->actions();
        const qsizetype exit = items.indexOf(main().action(ID_APP_EXIT));
        // Guards the look-ups that follow, which reach back to exit - 5. indexOf() gives -1 when
        // Exit is not in this menu, and that fails here too.
        QVERIFY(exit >= 6);
        QVERIFY(items[exit - 1]->isSeparator());
        // Counting back from Exit: one step is the separator, two to five are the four lectures,
        // the oldest nearest to Exit.
        QCOMPARE(items[exit - 2]->text(), main().recentFileActions()[3]->text());
        QCOMPARE(items[exit - 5]->text(), main().recentFileActions()[0]->text());

        // The second entry, recent4.lec. Opening it also brings back the lecture's own menu bar,
        // so what follows is tested there and no longer in the main window's idle menu.
        main().recentFileActions()[1]->trigger();
        QCOMPARE(docs().count(), 1);
        QCOMPARE(QFileInfo(docs().active()->doc().path).fileName(), QStringLiteral("recent4.lec"));
        QVERIFY(prompts_->errors.isEmpty());

        // Gone since: said so and taken off, in the lecture's menu too.
        QVERIFY(QFile::remove(files[2]));
        QAction* gone = nullptr;
        // Fetched anew and searched by name: opening a lecture may have changed the order, so a
        // position noted earlier would not do.
        for (QAction* a : main().recentFileActions())
            if (a->text().endsWith(QStringLiteral("recent3.lec")))
                gone = a;
        QVERIFY(gone);
        gone->trigger();
        QCOMPARE(prompts_->errors,
                 QStringList{QStringLiteral(
                     "Mirvane|Could not open recent3.lec: it no longer exists, so it was taken off the recent files.")});
        QCOMPARE(docs().recentFiles().files().size(), 3);
        QCOMPARE(main().recentFileActions().size(), 3);
        for (QAction* a : main().recentFileActions())
            QVERIFY(!a->text().endsWith(QStringLiteral("recent3.lec")));
        // The lecture that was open stays open; a recent file that is gone must not cost the
        // lecturer the one in front.
        QCOMPARE(docs().count(), 1);
    }

    void messagesNameTheFileAndTheSaveQuestionTheLecture()
    {
        const QString copy = dir_.filePath(QStringLiteral("copy.lec"));
        // The same name may be there from an earlier case, and QFile::copy() would then refuse.
        QFile::remove(copy);
        QVERIFY(QFile::copy(QStringLiteral(MIRVANE_SAMPLE_LECTURE), copy));
        start({copy});
        docs().active()->setModified(true);
        prompts_->saveChanges = Prompts::SaveAnswer::Cancel;
        command(ID_FILE_CLOSE);
        QCOMPARE(prompts_->questions, QStringList{QStringLiteral("Save changes to copy.lec?")});

        // A save that fails: the file by its name, the reason, one sentence, the error sign.
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner));
        // The folder does not exist, so the save fails for a reason that lies with the target.
        // Only the last part, x.lec, may appear in the message, not the whole path.
        prompts_->saveAnswer = dir_.filePath(QStringLiteral("no such folder/x.lec"));
        command(ID_FILE_SAVE_AS);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(prompts_->errors.size(), 1);
        const QString error = prompts_->errors.front();
        QVERIFY2(error.startsWith(QStringLiteral("Mirvane|Could not save x.lec: ")), qPrintable(error));
        QVERIFY2(!error.contains(prompts_->saveAnswer), qPrintable(error));
        // One sentence: a full stop at the end and none followed by a space before it. The stop
        // inside "x.lec" has no space after it and so does not count.
        QVERIFY2(error.endsWith(QLatin1Char('.')) && error.count(QStringLiteral(". ")) == 0, qPrintable(error));

        // With the last lecture closed the status line is idle again.
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        command(ID_FILE_CLOSE);
        QCOMPARE(docs().count(), 0);
        QCOMPARE(main().statusText(), QStringLiteral("Ready"));
        // Waits through further ticks, since a heartbeat still running for the closed lecture
        // would write its status over this text.
        QTest::qWait(200);
        QCOMPARE(main().statusText(), QStringLiteral("Ready"));
    }

    void helpListsTheKeysOfTheBoard()
    {
        start();
        QAction* keys = main().action(ID_HELP_KEYBOARD);
        QVERIFY(keys);
        QMenu* help = main().menuBar()->actions().back()->menu();
        QVERIFY(help && help->actions().contains(keys));
        keys->trigger();
        auto* window = main().findChild<QDialog*>(QStringLiteral("shortcutsWindow"));
        QVERIFY(window);
        // The window does not hold up trigger(), unlike the property dialogs, so it can be
        // examined directly and needs no timer.
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
        auto* table = window->findChild<QTableWidget*>(QStringLiteral("keyTable"));
        QVERIFY(table);
        // One row for each entry of the key map, so a key added there must also turn up in this
        // window.
        QCOMPARE(table->rowCount(), static_cast<int>(keyMap().size()));
        QStringList keysShown;
        for (int r = 0; r < table->rowCount(); ++r)
            keysShown << table->item(r, 0)->text();
        // A few entries by their exact text in the first column, as a sample; the row count above
        // covers the rest.
        for (const char* k : {"R, S, P", "1 to 9", "F1 to F7", "Escape"})
            QVERIFY2(keysShown.contains(QString::fromUtf8(k)), k);
        // Once: asked again, the same window comes forward.
        keys->trigger();
        // Counted among the main window's children, where a second window made by another
        // trigger() would be found even if it were hidden.
        QCOMPARE(main().findChildren<QDialog*>(QStringLiteral("shortcutsWindow")).size(), 1);
    }

    void helpAndVersionAnswerWithoutAWindow_data()
    {
        // An expected output that ends in a line break has to match as a whole; any other need
        // only occur somewhere in what was printed. The error text is looked for in the second
        // way.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // No display at all: a window would fail to open.
        QTest::newRow("--help") << QStringList{"--help"} << "xcb" << 0 << "usage: mirvane [--no-splash] [FILE.lec]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << "xcb" << 0 << "R, S, P" << "";
        QTest::newRow("--version") << QStringList{"--version"} << "xcb" << 0 << "mirvane " MIRVANE_VERSION "\n" << "";
        QTest::newRow("after a file") << QStringList{"some.lec", "--version"} << "xcb" << 0 << "mirvane " MIRVANE_VERSION "\n" << "";
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << "xcb" << 1 << ""
                                 << "mirvane: unknown option '--frobnicate'\nusage: mirvane";
        // Qt's own options and their values are Qt's, also before it has taken them.
        QTest::newRow("unknown after Qt's") << QStringList{"-style", "Fusion", "--reverse", "--frobnicate"} << "xcb"
                                            << 1 << "" << "mirvane: unknown option '--frobnicate'\nusage: mirvane";
    }

    void helpAndVersionAnswerWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With both variables gone and the platform set to xcb there is no display to connect to.
        // An answer with the right exit code therefore shows that the options are handled before
        // Qt opens one.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("MIRVANE_AUDIO"), QStringLiteral("simulated"));
        program.setProcessEnvironment(env);
        // The real program in a process of its own, since exit code, output and the lack of a
        // display cannot be tried inside this one, which already has its application object.
        program.start(QStringLiteral(MIRVANE_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        // Checked before the code, because after a crash the exit code has no meaning.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdoutText = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stderrText = QString::fromLocal8Bit(program.readAllStandardError());
        if (out.endsWith(QLatin1Char('\n')))
            QCOMPARE(stdoutText, out);
        else
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    }

    void theAboutBoxShowsFromTheHelpMenu()
    {
        start();
        QString version;
        // The About box is modal and holds up the trigger() below, so the timer set here reads the
        // label and closes it with Escape. Without a box or a label the string stays empty and the
        // comparison fails.
        QTimer::singleShot(0, this, [&] {
            QWidget* about = QApplication::activeModalWidget();
            if (!about)
                return;
            if (auto* label = about->findChild<QLabel*>(QStringLiteral("versionLabel")))
                version = label->text();
            QTest::keyClick(about, Qt::Key_Escape);
        });
        main().action(ID_APP_ABOUT)->trigger();
        QCOMPARE(version, QStringLiteral("Mirvane Version 1.0"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(AppTest)
#include "app_test.moc"
