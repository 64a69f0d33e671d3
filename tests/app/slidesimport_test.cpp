// Import Slides as the lecturer meets it: the File command, a drop on the
// main window, the progress line with Escape, the password question and the
// refusals, with real windows on the offscreen platform and the heartbeat.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/documentmanager.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"
#include "model/event.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QDropEvent>
#include <QImageWriter>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

namespace {

// Far apart, so that a page's colour is known again after rasterising and PNG.
const QList<QColor> PAGE_COLOURS = {QColor(220, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210),
                                    QColor(230, 200, 20), QColor(150, 40, 170)};

// What a board holds: "empty", "ink" (drawing only) or the colour at the
// middle of its first picture.
QString boardContent(const CScribbleDoc& doc, int b)
{
    const auto& events = doc.boards[b];
    if (events.isEmpty())
        return QStringLiteral("empty");
    // Only the first event decides. A board whose first event is a stroke counts as "ink" even if
    // a picture comes later on it.
    const Event& first = events[0];
    if (!first.holdsPicture())
        return QStringLiteral("ink");
    const std::shared_ptr<QImage> picture = first.image.get();
    // A picture event can hold a null image. It gets a word of its own, so a lost image fails the
    // comparison by name and is not dereferenced.
    if (!picture)
        return QStringLiteral("lost picture");
    // writeDeck puts its text at the top left, so the middle pixel shows the bare page colour.
    const QColor c = picture->pixelColor(picture->width() / 2, picture->height() / 2);
    for (int i = 0; i < PAGE_COLOURS.size(); ++i) {
        const QColor& want = PAGE_COLOURS[i];
        // Rasterising and JPEG shift a colour a little, hence the tolerance of 11 in each channel.
        // Any two page colours lie at least 110 apart in some channel, so no pixel can match two
        // of them.
        if (std::abs(c.red() - want.red()) < 12 && std::abs(c.green() - want.green()) < 12
            && std::abs(c.blue() - want.blue()) < 12)
            return QStringLiteral("page %1").arg(i + 1);
    }
    // A colour that matches no page is given by its value, so that a failed comparison shows what
    // was found.
    return QStringLiteral("picture %1").arg(c.name());
}

// One word per board in board order, so a single comparison checks number, order and content
// together.
QStringList lectureContents(const CScribbleDoc& doc)
{
    QStringList list;
    for (int b = 0; b < doc.boardCount; ++b)
        list.append(boardContent(doc, b));
    return list;
}

}  // namespace

// Each test runs a whole application of its own: init() sets up the prompts, start() the
// application, and cleanup() takes both down. The temporary folder is shared by all tests, so a
// file name used in two of them would be overwritten.
class SlidesImportTest : public QObject {
    Q_OBJECT

private:
    // Declared before app_, so that it is destroyed after it: the application can still ask its
    // questions while it closes.
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    QTemporaryDir dir_;

    // These three shortcuts dereference without a check. They hold only after start(), and board()
    // only while a board window is active.
    CMainFrame& main() { return *app_->mainFrame(); }
    CScribbleDoc& doc() { return main().documents().active()->doc(); }
    BoardWidget& board() { return *main().activeBoard(); }

    void start()
    {
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance(QStringList{QStringLiteral("--no-splash")}));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }

    // A PDF of one coloured page per colour, with a line of text on each; the
    // first page 16:9, the others A4.
    QString writeDeck(const QString& name, int pages)
    {
        const QString path = dir_.filePath(name);
        QPdfWriter pdf(path);
        // At 72 dots per inch one painter unit is one point, the unit the page sizes are given in.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(320, 180), QPageSize::Point));
        QPainter painter(&pdf);
        for (int i = 0; i < pages; ++i) {
            // A new page size counts from the next page on, so it is set before newPage(). It
            // stays in force, which makes every page after the first A4.
            if (i == 1)
                pdf.setPageSize(QPageSize(QPageSize::A4));
            // The painter has already begun the first page; a newPage() for it too would leave an
            // empty page in front.
            if (i > 0)
                pdf.newPage();
            // The writer's size is the new page's; the painter's viewport is still the first one's.
            const QRect page(0, 0, pdf.width(), pdf.height());
            // The colours repeat after five pages: page 6 has the colour of page 1, and
            // boardContent would call it "page 1". Decks whose boards are compared must stay
            // within five pages.
            painter.fillRect(page, PAGE_COLOURS[i % PAGE_COLOURS.size()]);
            painter.setPen(Qt::white);
            painter.drawText(page.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Slide %1").arg(i + 1));
        }
        // Finishes the PDF, so that the file is complete when the caller gets its path.
        painter.end();
        return path;
    }
    QString writePicture(const QString& name, const QColor& colour)
    {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir_.filePath(name);
        // The format follows from the name's suffix: "a.png" is written as PNG, "b.jpg" as JPEG.
        QImageWriter(path).write(picture);
        return path;
    }

    // The lecture of two boards, the second with drawing on it, board 1 in front.
    void startWithTwoBoards()
    {
        start();
        main().onCommand(CMD_INSERT_BOARD);
        QCOMPARE(doc().boardCount, 2);
        // The event loop runs until the new board's window is in front. activeBoard() is tested
        // first because board() dereferences it.
        QTRY_VERIFY(main().activeBoard() && board().view().boardIndex() == 1);
        BoardWidget& second = board();
        QTest::mousePress(&second, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseMove(&second, QPoint(120, 90));
        QTest::mouseRelease(&second, Qt::LeftButton, {}, QPoint(120, 90));
        QVERIFY(!doc().boards[1].isEmpty());
        focusBoard(0);
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "ink"}));
    }
    // Takes the board's index from 0, while the window titles count from 1: focusBoard(0) brings
    // "Board 1" to the front. If no window shows board b, the loop changes nothing and the wait at
    // the end runs out.
    void focusBoard(int b)
    {
        for (QMdiSubWindow* w : main().mdiArea().subWindowList()) {
            // The cast is unchecked and relies on every window in the area being a CChildFrame.
            auto* frame = static_cast<CChildFrame*>(w);
            if (frame->board().view().boardIndex() == b) {
                main().mdiArea().setActiveSubWindow(frame);
                frame->board().setFocus();
            }
        }
        QTRY_COMPARE(doc().focusBoard, b);
    }
    // Sends the enter event and then the drop, as a real drag does. A widget that refuses the
    // enter would get no drop from the platform, so acceptance is checked in between. sendEvent
    // returns only after delivery, so the data may live on the stack.
    void drop(const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls.append(QUrl::fromLocalFile(f));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&main(), &event);
    }
    // Runs the heartbeat until the import is over.
    void waitForImport()
    {
        // The wait turns the event loop, which lets the import's timer work go on. With no import
        // running it returns at once, so it may also follow a deck refused straight away.
        QTRY_VERIFY_WITH_TIMEOUT(doc().transportState == DOCSTATE_STOP, 60000);
    }
    // The windows' titles by board, and whether each shows its own board.
    QStringList windowTitles()
    {
        QStringList list;
        for (QMdiSubWindow* w : main().mdiArea().subWindowList())
            list.append(w->windowTitle());
        // Sorting makes the result independent of the order in which the windows were made. It
        // sorts as text, so "Board 10" would come before "Board 2"; compare fewer than ten boards
        // this way.
        list.sort();
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Settings and data go to the temporary folder, so that a run neither reads nor changes
        // the user's own.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        // This state belongs to the process and not to the application object, so it would carry
        // over from one test to the next.
        display::reset();
        tooloptions::reset();
        prompts_ = std::make_unique<ScriptedPrompts>();
        QSettings settings(QStringLiteral("Mirvane"), QStringLiteral("Mirvane"));
        // Removing a group takes all keys below it, so each test starts with default window and
        // settings values.
        settings.remove(QStringLiteral("Main Window"));
        settings.remove(QStringLiteral("Settings"));
    }

    void cleanup()
    {
        // There is no application when a test ended before start(), as the password test does when
        // it is skipped. Otherwise the lectures are marked unmodified, so that closing has no
        // unsaved changes to ask about.
        if (app_)
            for (LectureDocument* d : main().documents().documents())
                d->setModified(false);
        // The application goes first: the prompts unregister themselves when destroyed, and a late
        // question would find nobody to answer it.
        app_.reset();
        prompts_.reset();
    }

    void slidesGoAfterTheFocusedBoardInPageOrder()
    {
        startWithTwoBoards();
        QVERIFY(main().isCommandEnabled(CMD_IMPORT_SLIDES));
        prompts_->openAnswers = {writeDeck(QStringLiteral("talk.pdf"), 3)};
        main().onCommand(CMD_IMPORT_SLIDES);
        QCOMPARE(prompts_->openCaptions, QStringList{QStringLiteral("Import Slides")});
        QVERIFY(prompts_->openFilters.front().startsWith(QStringLiteral("Slides (*.pdf ")));
        // The pages are made over the heartbeat; nothing is in the lecture meanwhile.
        QCOMPARE(main().statusText(), QStringLiteral("Importing slides, page 1 of 3.  ESC=Cancel."));
        // The checks up to waitForImport() do not turn the event loop, so the import stands still
        // at page 1 while they run.
        QCOMPARE(doc().boardCount, 2);
        QVERIFY(!main().isCommandEnabled(CMD_PLAY));
        QVERIFY(!main().isCommandEnabled(CMD_RECORD));
        QVERIFY(!main().isCommandEnabled(CMD_IMPORT_SLIDES));
        waitForImport();
        QVERIFY(prompts_->messages.isEmpty());
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "page 1", "page 2", "page 3", "ink"}));
        // One picture each, at the board's first frame.
        for (int b = 1; b <= 3; ++b) {
            QVERIFY(doc().boards[b][0].holdsPicture());
            QCOMPARE(doc().boards[b][0].frame, 0);
        }
        QTRY_COMPARE(main().mdiArea().subWindowList().size(), 5);
        // arg() fills the lowest marker left: the title takes %1 here, and each L.arg(n) below
        // fills %2 with the board's number.
        const QString L = QStringLiteral("%1 / Board %2").arg(doc().title);
        QCOMPARE(windowTitles(), (QStringList{L.arg(1), L.arg(2), L.arg(3), L.arg(4), L.arg(5)}));
        QVERIFY(main().documents().active()->isModified());
    }

    void escapeLeavesTheLectureAsItWas()
    {
        startWithTwoBoards();
        // Inserting a board and drawing on it modified the lecture. The mark is cleared, so that a
        // mark found later could only come from the import.
        main().documents().active()->setModified(false);
        prompts_->openAnswers = {writeDeck(QStringLiteral("long.pdf"), 40)};
        main().onCommand(CMD_IMPORT_SLIDES);
        QCOMPARE(doc().transportState, DOCSTATE_IMPORT);
        // Some pages made, not all.
        QTRY_VERIFY_WITH_TIMEOUT(!main().statusText().startsWith(QStringLiteral("Importing slides, page 1 of")), 30000);
        // The wait above would also end on a text that the import had finished. This check proves
        // it is still running when Escape comes.
        QVERIFY(main().statusText().endsWith(QStringLiteral(" of 40.  ESC=Cancel.")));
        QTest::keyClick(&board(), Qt::Key_Escape);
        QCOMPARE(doc().transportState, DOCSTATE_STOP);
        QCOMPARE(main().statusText(), QStringLiteral("Slide import cancelled"));
        // And it stays so while the heartbeat goes on.
        QTest::qWait(300);
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "ink"}));
        QCOMPARE(main().mdiArea().subWindowList().size(), 2);
        QVERIFY(!main().documents().active()->isModified());
        QVERIFY(main().isCommandEnabled(CMD_RECORD));
    }

    void passwordIsAskedAgainWhenWrongAndCancelEndsTheImport()
    {
        const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
        if (gs.isEmpty())
            QSKIP("Ghostscript (gs) is not installed: no locked PDF can be made");
        const QString open = writeDeck(QStringLiteral("open.pdf"), 2);
        const QString locked = dir_.filePath(QStringLiteral("locked.pdf"));
        QProcess encrypt;
        // The user password, "secret", is the one the test later gives to open the file.
        encrypt.start(gs, {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOwnerPassword=owner",
                           "-sUserPassword=secret", "-dEncryptionR=3", "-dKeyLength=128",
                           "-sOutputFile=" + locked, open});
        QVERIFY(encrypt.waitForFinished(60000));
        QCOMPARE(encrypt.exitCode(), 0);

        startWithTwoBoards();
        main().documents().active()->setModified(false);
        prompts_->openAnswers = {locked};
        // The only entry answers the first question. The second finds the list empty, which
        // ScriptedPrompts answers as Cancel.
        prompts_->passwords = {QStringLiteral("wrong")};
        main().onCommand(CMD_IMPORT_SLIDES);
        // Asked, asked again with a word that the first was wrong, then cancelled.
        QCOMPARE(prompts_->passwordQuestions.size(), 2);
        QVERIFY(prompts_->passwordQuestions[0].contains(QStringLiteral("locked.pdf is protected by a password")));
        QVERIFY(prompts_->passwordQuestions[1].contains(QStringLiteral("That password does not open locked.pdf")));
        QVERIFY(prompts_->messages.isEmpty());
        QCOMPARE(doc().transportState, DOCSTATE_STOP);
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "ink"}));
        QVERIFY(!main().documents().active()->isModified());

        // The right one opens it.
        prompts_->passwordQuestions.clear();
        // openAnswers is not used up by a dialog, so the locked file is chosen again; only the
        // passwords need setting anew.
        prompts_->passwords = {QStringLiteral("secret")};
        main().onCommand(CMD_IMPORT_SLIDES);
        QCOMPARE(prompts_->passwordQuestions.size(), 1);
        waitForImport();
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "page 1", "page 2", "ink"}));
    }

    // Qt Test calls this once, before init() runs for the first row. There is no application or
    // prompts yet, only the folder that initTestCase() checked.
    void refusedDecksLeaveTheLectureAsItWas_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("boardsBefore");
        QTest::addColumn<QString>("reason");
        const auto write = [this](const char* name, const QByteArray& bytes) {
            QFile out(dir_.filePath(QLatin1String(name)));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
            return out.fileName();
        };
        QTest::newRow("not a PDF") << QStringList{write("notes.pdf", "These are my notes, not slides.\n")} << 2
                                   << "notes.pdf";
        QFile whole(writeDeck(QStringLiteral("whole.pdf"), 3));
        QByteArray bytes = whole.open(QIODevice::ReadOnly) ? whole.readAll() : QByteArray();
        // A PDF keeps its cross-reference table at the end, so the first third of the file has
        // lost it.
        QTest::newRow("truncated") << QStringList{write("cut.pdf", bytes.left(bytes.size() / 3))} << 2 << "cut.pdf";
        // Three pages where only two boards are left of the hundred.
        QTest::newRow("past 100 boards") << QStringList{whole.fileName()} << 98 << "whole.pdf";
        // Six pictures of 90 million pixels (small files: one bit a pixel) take
        // more than the lecture's pictures may.
        QImage huge(10000, 9000, QImage::Format_Mono);
        huge.fill(1);
        const QString big = dir_.filePath(QStringLiteral("huge.png"));
        huge.save(big);
        // The same file is chosen six times, 540 million pixels in all. The reason looked for is
        // the digit 6, not a file name.
        QTest::newRow("over the picture budget") << QStringList(6, big) << 2 << "6";
    }

    void refusedDecksLeaveTheLectureAsItWas()
    {
        QFETCH(QStringList, files);
        QFETCH(int, boardsBefore);
        QFETCH(QString, reason);
        startWithTwoBoards();
        // Adds boards only where a row asks for more than two: 96 of them to reach 98, where three
        // more pages would make 101.
        while (doc().boardCount < boardsBefore)
            QVERIFY(doc().insertBoard(0));
        // Set again after the inserts, so that every row starts its import from the first board.
        focusBoard(0);
        const QStringList before = lectureContents(doc());
        // Counted and not derived from the boards, since only a change caused by the import
        // matters here.
        const int windows = main().mdiArea().subWindowList().size();
        prompts_->openAnswers = files;
        main().onCommand(CMD_IMPORT_SLIDES);
        waitForImport();
        // One box with the error sign that names the file.
        QCOMPARE(prompts_->errors.size(), 1);
        QVERIFY2(prompts_->errors.front().contains(reason), qPrintable(prompts_->errors.front()));
        QCOMPARE(lectureContents(doc()), before);
        QCOMPARE(main().mdiArea().subWindowList().size(), windows);
    }

    void droppedPdfAndPicturesBecomeBoards()
    {
        startWithTwoBoards();
        drop({writeDeck(QStringLiteral("dropped.pdf"), 2)});
        waitForImport();
        QCOMPARE(lectureContents(doc()), (QStringList{"empty", "page 1", "page 2", "ink"}));

        // Pictures dropped together, one board each in the order dropped,
        // after the board in front.
        focusBoard(3);
        drop({writePicture(QStringLiteral("a.png"), PAGE_COLOURS[4]), writePicture(QStringLiteral("b.jpg"), PAGE_COLOURS[2])});
        waitForImport();
        // Boards are named by colour and not by file: PAGE_COLOURS[4] reads as "page 5" and
        // PAGE_COLOURS[2] as "page 3". Both follow the ink board, which had index 3.
        QCOMPARE(lectureContents(doc()),
                 (QStringList{"empty", "page 1", "page 2", "ink", "page 5", "page 3"}));
        QVERIFY(prompts_->messages.isEmpty());

        // One picture alone is no deck: it is offered as a lecture, as before.
        drop({writePicture(QStringLiteral("alone.png"), PAGE_COLOURS[0])});
        waitForImport();
        // The scripted prompts answer No or Cancel unless told otherwise, so the lone picture adds
        // neither a board nor a second lecture.
        QCOMPARE(doc().boardCount, 6);
        QCOMPARE(main().documents().count(), 1);
    }
};

QTEST_MAIN(SlidesImportTest)
#include "slidesimport_test.moc"
