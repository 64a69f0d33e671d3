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

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The recent-file list goes to the test's own settings.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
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

    void savingWhileRecordingStopsTheRecorderFirst()
    {
        start();
        BoardWidget& b = board();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        const CScribbleDoc& doc = b.lecture().doc();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 2, 5000);
        const QString path = dir_.filePath(QStringLiteral("recording.lec"));
        prompts_->saveAnswer = path;
        QTest::keyClick(&b, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        QCOMPARE(doc.audio->getState(), AUDIOSTATE_STOP);
        const int saved = doc.audio->boardChunkCount();
        // What was written is the whole recording.
        HeadlessHost host;
        CScribbleDoc reread(host, host);
        QString error;
        QVERIFY2(reread.onOpenDocument(path, &error), qPrintable(error));
        reread.audio->selectBoard(0);
        QCOMPARE(reread.audio->boardChunkCount(), saved);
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
        // Qt writes no GIF: the smallest one by hand, 1 x 1 pixel.
        const QString gif = dir_.filePath(QStringLiteral("p.gif"));
        QFile f(gif);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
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
        QVERIFY(!main().action(CMD_EXPORT_FINAL_BOARD_IMAGE)->isEnabled());
        QVERIFY(!main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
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
