// The desktop program as the user meets it: started as from the command
// line, with real windows on the offscreen platform and the simulated sound
// device, the file dialogs and message boxes answered by a script.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/commandtable.h"
#include "app/documentmanager.h"
#include "app/heartbeattimer.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"
#include "audio/audiomanager.h"
#include "audio/wavebackend.h"
#include "audio/waverecorder.h"
#include "model/event.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <cstdlib>
#include <memory>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

class AppTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    QTemporaryDir dir_;

    CMainFrame& main() { return *app_->mainFrame(); }
    DocumentManager& docs() { return main().documents(); }
    QList<CChildFrame*> frames()
    {
        QList<CChildFrame*> list;
        for (QMdiSubWindow* w : main().mdiArea().subWindowList(QMdiArea::CreationOrder))
            list.append(static_cast<CChildFrame*>(w));
        return list;
    }
    CChildFrame* frameTitled(const QString& title)
    {
        for (CChildFrame* f : frames())
            if (f->windowTitle() == title)
                return f;
        return nullptr;
    }
    QStringList titles()
    {
        QStringList list;
        for (CChildFrame* f : frames())
            list.append(f->windowTitle());
        list.sort();
        return list;
    }
    BoardWidget& board() { return *main().activeBoard(); }
    void start(const QStringList& arguments = {})
    {
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance(QStringList{QStringLiteral("--no-splash")} + arguments));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
    // A click of a command as the menu or toolbar gives it.
    void command(int id) { main().onCommand(id); }
    void stroke(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(w, from + (to - from) * i / 4);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    bool inked(QWidget* w, QPoint at)
    {
        const QImage shot = w->grab().toImage();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if ((shot.pixel(at + QPoint(dx, dy)) & 0xffffff) != 0xffffff)
                    return true;
        return false;
    }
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
        HeadlessHost host;
        CScribbleDoc reread(host, host);
        QString error;
        if (!reread.onOpenDocument(path, &error))
            return -1;
        reread.audio->selectBoard(0);
        return reread.audio->boardChunkCount();
    }
    // The simulated device fills a chunk every 100 ms of the wall clock.
    static bool chunksMatchTheClock(int chunks, qint64 elapsedMs)
    {
        return std::abs(chunks - static_cast<int>(elapsedMs / 100)) <= 2;
    }
    // The main window active and the board with the keyboard, as a lecturer has them.
    void focusBoard(BoardWidget& b)
    {
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        b.setFocus();
        QTRY_VERIFY(b.hasFocus());
    }
    // A click on the board window's title bar, above the board itself.
    static void clickTitleBar(BoardWidget& b)
    {
        QWidget* frame = &b.frame();
        const QPoint at(frame->width() / 2, b.mapTo(frame, QPoint(0, 0)).y() / 2);
        QTest::mousePress(frame, Qt::LeftButton, {}, at);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The recent-file list goes to the test's own settings.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        // And the recovery journals to its own data folder.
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
        if (app_) {
            // Nothing to ask about on the way out.
            for (LectureDocument* d : docs().documents())
                d->setModified(false);
        }
        app_.reset();
        prompts_.reset();
    }

    void startingWithoutArgumentsOpensOneNewLecture()
    {
        start();
        QCOMPARE(docs().count(), 1);
        QCOMPARE(frames().size(), 1);
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("Lecture1 / Board 1"));
        QCOMPARE(main().statusText(), QStringLiteral("0.0/0.0 stopped (pen, black)"));
        QCOMPARE(main().windowTitle(), QStringLiteral("Mirvane - Lecture1"));
        // The lecture's menu bar, with every menu.
        QStringList menus;
        for (QAction* a : main().menuBar()->actions())
            menus.append(a->text());
        QCOMPARE(menus, (QStringList{"&File", "&Board", "&Control", "&Mode", "Co&lor", "&Window", "&Help"}));
    }

    void aPenStrokeReappearsWhenPlayed()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(b.lecture().doc().audio->boardChunkCount() >= 3, 5000);
        const QPoint from(200, 200);
        const QPoint to(400, 260);
        stroke(&b, from, to);
        const QPoint middle = (from + to) / 2;
        QVERIFY(inked(&b, middle));
        QTRY_VERIFY_WITH_TIMEOUT(b.lecture().doc().audio->boardChunkCount() >= 6, 5000);
        QTest::keyClick(&b, Qt::Key_S);
        const CScribbleDoc& doc = b.lecture().doc();
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QVERIFY(doc.boards[0].count() > 0);

        // P at the end starts again from the beginning: the board is empty
        // until the play head passes the stroke's frame.
        QTest::keyClick(&b, Qt::Key_P);
        QCOMPARE(doc.transportState, DOCSTATE_PLAY);
        QVERIFY(!inked(&b, middle));
        QTRY_VERIFY_WITH_TIMEOUT(inked(&b, middle), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 5000);
        QVERIFY(main().statusText().contains(QStringLiteral("stopped")));
    }

    void newWithAModifiedLectureAsksAndCancelKeepsIt()
    {
        start();
        stroke(&board(), QPoint(100, 100), QPoint(200, 150));
        LectureDocument* before = docs().active();
        QVERIFY(before->isModified());
        prompts_->saveChanges = Prompts::SaveAnswer::Cancel;
        command(ID_FILE_NEW);
        QCOMPARE(prompts_->questions, QStringList{QStringLiteral("Save changes to Lecture1?")});
        QCOMPARE(docs().count(), 1);
        QCOMPARE(docs().active(), before);

        // Without saving: the old lecture goes and a new one comes.
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        command(ID_FILE_NEW);
        QCOMPARE(docs().count(), 1);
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
        const int before = doc.audio->boardChunkCount();
        QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
        const int after = doc.audio->boardChunkCount();
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QCOMPARE(doc.audio->getState(), AUDIOSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        QVERIFY(docs().active()->isModified());
        // What was written is the recording as it stood when the sound block began.
        const int saved = savedChunks(path);
        QVERIFY2(saved >= before && saved <= after, qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(before).arg(saved).arg(after)));
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() > after, 5000);
    }

    void anActionThatKeepsTheFocusKeepsTheRecording_data()
    {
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
        prompts_->saveAnswer = path;
        QElapsedTimer clock;
        QTest::keyClick(&b, Qt::Key_R);
        clock.start();
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QTest::qWait(700);

        if (action == QLatin1String("tab")) {
            QTest::keyClick(&b, Qt::Key_Tab);
        } else if (action == QLatin1String("backtab")) {
            QTest::keyClick(&b, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (action == QLatin1String("title")) {
            clickTitleBar(b);
        } else {
            if (action == QLatin1String("save-dialog"))
                prompts_->saveDialogMs = 500;
            qint64 at = clock.elapsed();
            QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
            // The file is written once the dialog has closed, just before the key returns.
            if (prompts_->saveDialogMs > 0) {
                at = clock.elapsed();
                // The main window active again, as a window manager makes it once the dialog is gone.
                main().activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&main()));
            }
            prompts_->saveDialogMs = 0;
            const int saved = savedChunks(path);
            QVERIFY2(chunksMatchTheClock(saved, at), qPrintable(QStringLiteral("%1 chunks after %2 ms").arg(saved).arg(at)));
            QVERIFY(docs().active()->isModified());
        }
        QTest::qWait(700);

        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        QCOMPARE(doc.focusView, &b.view());
        QVERIFY(b.hasFocus());
        QTest::keyClick(&b, Qt::Key_S);
        const qint64 recorded = clock.elapsed();
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QTRY_VERIFY(main().statusText().contains(QStringLiteral(" stopped")));
        command(ID_FILE_SAVE);
        const int saved = savedChunks(path);
        QVERIFY2(chunksMatchTheClock(saved, recorded),
                 qPrintable(QStringLiteral("%1 chunks after %2 ms").arg(saved).arg(recorded)));
        QVERIFY(!docs().active()->isModified());
    }

    void aPropertyDialogStopsAtOnceAndRecordRightAfterItRecordsAgain_data()
    {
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
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            shown = dialog->windowTitle();
            statusMeanwhile = main().statusText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(&b, Qt::Key(key));
        QCOMPARE(shown, title);
        QVERIFY2(statusMeanwhile.contains(QStringLiteral(" stopped")), qPrintable(statusMeanwhile));
        // At once, before the main window has the keyboard back.
        QTest::keyClick(&b, Qt::Key_R);
        QTest::qWait(300);
        const int first = doc.audio->boardChunkCount();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= first + 3, 5000);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        QTRY_VERIFY(main().statusText().contains(QStringLiteral(" recording")));
    }

    void controlF4AndF6WorkTheWindowsNotTheBoard_data()
    {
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
        QTimer::singleShot(0, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialog = modal->windowTitle();
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        QTest::keyClick(&b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Another board window has the keyboard, or this one went: either stops at once.
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QVERIFY2(main().statusText().contains(QStringLiteral(" stopped")), qPrintable(main().statusText()));
        QTRY_COMPARE(frames().size(), windowsAfter);
        QTRY_VERIFY(main().activeBoard() && main().activeBoard() != &b);
        QTest::qWait(50);
        QVERIFY2(dialog.isEmpty(), qPrintable(dialog));
        QCOMPARE(doc.mode, EVENTKIND_PEN);
    }

    void recordingWithoutASoundDeviceSaysStoppedAtTheNextTick()
    {
        start();
        docs().setWaveBackend(&waveBackendNamed("none"));
        command(ID_FILE_NEW);
        BoardWidget& b = board();
        b.setFocus();
        const CScribbleDoc& doc = b.lecture().doc();
        QTest::keyClick(&b, Qt::Key_R);
        QVERIFY(!doc.audio->waveRecorder().isActive());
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
        main().mdiArea().setActiveSubWindow(first);
        BoardWidget& b = first->board();
        b.setFocus();
        CScribbleDoc& doc = b.lecture().doc();
        QTRY_COMPARE(doc.focusView, &b.view());
        QTest::keyClick(&b, Qt::Key_Comma);
        const int events = doc.boards[0].count();
        QVERIFY(events > 0);
        prompts_->yes = yes;
        QTest::keyClick(&b, Qt::Key_K);
        QCOMPARE(prompts_->yesNoQuestions,
                 QStringList{QStringLiteral("Mirvane|Delete everything after 0.0 s on this board, and 3.0 s of sound? "
                                            "This cannot be undone.")});
        QCOMPARE(doc.boards[0].count(), yes ? 0 : events);
        QCOMPARE(doc.audio->boardChunkCount(), yes ? 0 : 30);
    }

    void killWithNothingToDeleteAsksNothing()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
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
        QCOMPARE(prompts_->saveProposals, QStringList{QStringLiteral("Lecture1.lec")});
        QCOMPARE(prompts_->saveFilters, QStringList{QStringLiteral("Mirvane Files (*.lec)")});
        QVERIFY(QFile::exists(path));
        QVERIFY(!docs().active()->isModified());
        QCOMPARE(frames().front()->windowTitle(), QStringLiteral("saved.lec / Board 1"));
        QCOMPARE(docs().recentFiles().files().value(0), QFileInfo(path).absoluteFilePath());
        QSettings settings(QStringLiteral("Mirvane"), QStringLiteral("Mirvane"));
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
                 QFileInfo(path).absoluteFilePath());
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
        QCOMPARE(doc.boardPosition[0], 30);
        QCOMPARE(doc.boardPosition[1], 10);
        // The focused window is the one the heartbeat drives, on its own board.
        BoardWidget* focused = main().activeBoard();
        QVERIFY(focused);
        QTRY_VERIFY(doc.focusView == &focused->view());
        QCOMPARE(doc.focusBoard, focused->view().boardIndex());
        QCOMPARE(doc.audio->getCurrentBoard(), focused->view().boardIndex());
        // Board 1's drawing is on its window.
        const QImage shot = frameTitled(QStringLiteral("sample.lec / Board 1"))->board().grab().toImage();
        bool inkedSomewhere = false;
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
        QVERIFY(!app_->initInstance({QStringLiteral("--no-splash"), path}));
        QCOMPARE(prompts_->messages.size(), 1);
        QVERIFY(prompts_->messages.front().startsWith(QStringLiteral("Mirvane|damaged.lec")));
        QCOMPARE(docs().count(), 0);
    }

    void importImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("png") << writePicture("p.png", "png") << true;
        QTest::newRow("jpeg") << writePicture("p.jpg", "jpeg") << true;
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
        if (b.open(QIODevice::WriteOnly))
            b.write(QByteArray("\x89PNG\r\n\x1a\n but then nothing", 24));
        b.close();
        QTest::newRow("broken") << broken << false;
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("none.png")) << false;
    }

    void importImage()
    {
        QFETCH(QString, file);
        QFETCH(bool, decodes);
        start();
        CScribbleDoc& doc = docs().active()->doc();
        QVERIFY(main().isCommandEnabled(CMD_IMPORT_IMAGE));
        command(CMD_THICK_PEN);
        prompts_->openAnswer = file;
        command(CMD_IMPORT_IMAGE);
        QCOMPARE(prompts_->openFilters,
                 QStringList{"JPG Files (*.jpg);;Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)"});
        if (!decodes) {
            QCOMPARE(prompts_->messages, QStringList{QStringLiteral("Mirvane|Error importing file!")});
            QVERIFY(!doc.pendingImage);
            QCOMPARE(doc.mode, EVENTKIND_THICKPEN);
            return;
        }
        QVERIFY(prompts_->messages.isEmpty());
        QVERIFY(doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_IMAGE);
        // Two clicks, lower right first, place it; then the thick pen is back.
        BoardWidget& b = board();
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(300, 250));
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(doc.boards[0].count(), 2);  // the picture and its end-of-action marker
        const Event& placed = doc.boards[0][0];
        QCOMPARE(placed.kind, EVENTKIND_IMAGE);
        QVERIFY(placed.image);
        const std::optional<BoardPoint> corner = b.view().renderer().boardPoint(100, 100);
        QVERIFY(corner);
        QCOMPARE(placed.x, corner->x);
        QCOMPARE(placed.y, corner->y);
        QVERIFY(placed.width > 0 && placed.height > 0);
        QVERIFY(!doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_THICKPEN);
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
        QCOMPARE(doc.modeBeforeImage, EVENTKIND_PEN);
        prompts_->openAnswer = dir_.filePath(QStringLiteral("none.gif"));
        command(CMD_IMPORT_IMAGE);
        QVERIFY(!doc.pendingImage);
        QCOMPARE(doc.mode, EVENTKIND_PEN);
        // A cancelled dialog changes nothing.
        prompts_->openAnswer = writePicture("third.png", "png");
        command(CMD_IMPORT_IMAGE);
        const auto third = doc.pendingImage;
        prompts_->openAnswer.clear();
        command(CMD_IMPORT_IMAGE);
        QCOMPARE(doc.pendingImage, third);
        QCOMPARE(doc.mode, EVENTKIND_IMAGE);
    }

    void boardWindowsAreRenumberedByInsertSwapAndDelete()
    {
        start();
        const QString L = QStringLiteral("Lecture1 / Board %1");
        command(CMD_INSERT_BOARD);
        command(CMD_INSERT_BOARD);
        QCOMPARE(titles(), (QStringList{L.arg(1), L.arg(2), L.arg(3)}));
        CScribbleDoc& doc = docs().active()->doc();
        QCOMPARE(doc.boardCount, 3);

        // Draw on Board 1, then move it behind Board 2.
        CChildFrame* first = frameTitled(L.arg(1));
        main().mdiArea().setActiveSubWindow(first);
        first->board().setFocus();
        QCOMPARE(doc.focusBoard, 0);
        stroke(&first->board(), QPoint(100, 100), QPoint(200, 200));
        command(CMD_SWAP_WITH_NEXT);
        QCOMPARE(first->windowTitle(), L.arg(2));
        QCOMPARE(titles(), (QStringList{L.arg(1), L.arg(2), L.arg(3)}));
        QVERIFY(doc.boards[0].isEmpty());
        QVERIFY(!doc.boards[1].isEmpty());

        // The board with drawing refuses to go, with the message.
        command(CMD_DELETE_BOARD);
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
            const QImage screen = main().screen()->grabWindow(main().winId()).toImage();
            for (CChildFrame* f : frames()) {
                BoardWidget& b = f->board();
                if (b.backBuffer().size() != b.size())
                    return false;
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
        frames().front()->close();
        QCOMPARE(prompts_->questions.size(), 1);
        QCOMPARE(docs().count(), 1);
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        frames().front()->close();
        QTRY_COMPARE(docs().count(), 0);
        QVERIFY(frames().isEmpty());
    }

    void theToolbarHasItsButtonsInOrderWithTipsAndPrompts()
    {
        start();
        QStringList tips;
        int separators = 0;
        for (QAction* a : main().toolBar().actions()) {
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
        QCOMPARE(main().action(CMD_POINTER)->statusTip(), QStringLiteral("Places a pointer on the screen"));
        // Stopped at the end of an empty board: Play and Record, not Stop.
        QVERIFY(main().action(CMD_RECORD)->isEnabled());
        QVERIFY(main().action(CMD_EXPORT_FINAL_BOARD_IMAGE)->isEnabled());
        QVERIFY(main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
    }

    void keysReachTheBoardAsTheirCodes_data()
    {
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
        LectureDocument* closing = docs().newDocument();
        QCOMPARE(docs().count(), 2);
        QCOMPARE(docs().active(), closing);
        QCOMPARE(CScribbleDoc::timerDocument(), &closing->doc());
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
        QVERIFY(QApplication::focusWidget() != &b);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QCOMPARE(doc.focusView, &b.view());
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
        QCOMPARE(doc.color, 2);
        QCOMPARE(doc.mode, EVENTKIND_ERASE);
    }
    void lecturesDroppedOnTheMainWindowAreOpened()
    {
        start();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral(MIRVANE_SAMPLE_LECTURE))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &drop);
        // Beside the new lecture, which a drop does not close.
        QCOMPARE(docs().count(), 2);
        QCOMPARE(frames().size(), 3);
        // Dropped again, the open lecture is brought forward instead.
        QDropEvent again(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &again);
        QCOMPARE(docs().count(), 2);
        QCOMPARE(docs().active()->doc().title, QStringLiteral("sample.lec"));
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
        QCOMPARE(doc.transportState, DOCSTATE_EXPORT);
        // The heartbeat runs it to the end, showing its progress meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(main().statusText().startsWith(QStringLiteral("Exporting to SWF")), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 20000);
        QFile file(movie);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(3), QByteArray("FWS"));
        QVERIFY(prompts_->messages.isEmpty());
    }

    void theCircleDialogFromF4SetsTheTool()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            shown = dialog && dialog->windowTitle() == QStringLiteral("Circle Properties");
            if (!dialog)
                return;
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
        QCOMPARE(tooloptions::lastCircle.fixedRadius, 250);
    }

    void acceleratorsReachTheirCommands()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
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

    void theAboutBoxShowsFromTheHelpMenu()
    {
        start();
        QString version;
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

QTEST_MAIN(AppTest)
#include "app_test.moc"
