// The Board menu's picture exports in the program: the dialogs they ask,
// the files they write, their messages and the word in the status bar.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/documentmanager.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/mainstatusbar.h"
#include "app/scribble.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

// Each test starts a fresh program with start(), puts the answers to the coming dialogs into
// prompts_, sends a menu command through onCommand() and then compares what was asked, what lies
// on disk and what the status bar says. The temporary folder and the lecture copy in it serve the
// whole run, so a test should write under names no other test uses.
class BoardImageExportTest : public QObject {
    Q_OBJECT

private:
    // Built in init() before the program and dropped in cleanup() after it, so scripted answers
    // are in place as long as app_ lives.
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    QTemporaryDir dir_;
    QString lecture_;

    // Dereferences app_, which is empty until start() has run and again after cleanup().
    CMainFrame& main() { return *app_->mainFrame(); }
    // The sample lecture, from a folder of the test's own, with its first board's window active.
    void start()
    {
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance({QStringLiteral("--no-splash"), lecture_}));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        for (QMdiSubWindow* w : main().mdiArea().subWindowList())
            if (w->windowTitle() == QStringLiteral("sample.lec / Board 1"))
                main().mdiArea().setActiveSubWindow(w);
        // Activation may need the event loop, so this retries instead of checking once. Window
        // titles count boards from 1 and boardIndex() from 0, so "Board 1" is index 0.
        QTRY_VERIFY(main().activeBoard() && main().activeBoard()->view().boardIndex() == 0);
    }
    QString notice() { return main().mainStatusBar().statusText(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Set before the first CScribbleApp exists, so lookups through the XDG directories end in
        // the temporary folder and not in the user's own settings.
        qputenv("XDG_CONFIG_HOME", file(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", file(QStringLiteral("data")).toUtf8());
        lecture_ = file(QStringLiteral("sample.lec"));
        // The dialogs are expected to open in the lecture's folder, so the copy makes that folder
        // a known one, dir_, and leaves the sample itself untouched.
        QVERIFY(QFile::copy(QStringLiteral(MIRVANE_SAMPLE_LECTURE), lecture_));
    }

    void init()
    {
        // Display state and tool options live outside app_, so a new program object alone would
        // not clear what the previous test left in them.
        display::reset();
        tooloptions::reset();
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        // The program goes first, while the prompts it may still reach for exist.
        app_.reset();
        prompts_.reset();
    }

    void theFinalImageCommandWritesTheFocusedBoardAsPng()
    {
        start();
        QVERIFY(main().action(CMD_EXPORT_FINAL_BOARD_IMAGE)->isEnabled());
        const QString out = file(QStringLiteral("first.png"));
        prompts_->saveAnswer = out;
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        // Comparing the whole list also proves that the dialog was asked exactly once. The
        // proposal joins the lecture's name without its extension and the board's title.
        QCOMPARE(prompts_->saveProposals, QStringList{QStringLiteral("sample - Board 1.png")});
        QCOMPARE(prompts_->saveFolders, QStringList{dir_.path()});
        QCOMPARE(prompts_->saveFilters, QStringList{QStringLiteral("PNG Files (*.png);;All Files (*)")});
        const QImage image(out);
        QCOMPARE(image.size(), QSize(2000, 1500));
        // The red line across board y 1200, drawn in the board's last seconds.
        QCOMPARE(image.pixel(1000, 1200) & 0xffffff, 0xff0000u);
        QVERIFY(prompts_->messages.isEmpty());
        QCOMPARE(notice(), QStringLiteral("Exported first.png."));
        // The heartbeat rewrites the status line meanwhile; the word stays until the lecturer acts.
        QTest::qWait(1500);
        QCOMPARE(notice(), QStringLiteral("Exported first.png."));

        // Cancelled: nothing written, nothing said.
        prompts_->saveAnswer.clear();
        // The picture from the first export has to go, or the check below could not tell a new
        // write from the old file.
        QFile::remove(out);
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        QVERIFY(!QFile::exists(out));
        QVERIFY(prompts_->messages.isEmpty());
    }

    void theAllImagesCommandWritesEveryBoardAndTheHandoutIntoTheFolder()
    {
        start();
        QVERIFY(main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
        const QString folder = file(QStringLiteral("all"));
        QVERIFY(QDir().mkpath(folder));
        prompts_->folderAnswer = folder;
        main().onCommand(CMD_EXPORT_ALL_BOARD_IMAGES);
        QCOMPARE(prompts_->folderStarts, QStringList{dir_.path()});
        QVERIFY(prompts_->messages.isEmpty());
        // QDir sorts by name, and a blank comes before a dot, so both boards precede the PDF. An
        // exact list also rules out stray files.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{"sample - Board 1.png", "sample - Board 2.png", "sample.pdf"}));
        QCOMPARE(QImage(folder + QStringLiteral("/sample - Board 2.png")).size(), QSize(2000, 1500));
        QFile pdf(folder + QStringLiteral("/sample.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));
        QCOMPARE(notice(), QStringLiteral("2 board images and sample.pdf written to %1.").arg(QDir::toNativeSeparators(folder)));
        // The folder was empty, so there was nothing to ask about. The single question counted
        // further down therefore belongs to the second export.
        QVERIFY(prompts_->yesNoQuestions.isEmpty());

        // Over images already there it asks first; No writes nothing.
        QVERIFY(QFile::remove(folder + QStringLiteral("/sample - Board 1.png")));
        // Board 2's picture is still there to bring up the question, while the missing picture of
        // Board 1 shows whether anything was written after No.
        prompts_->yes = false;
        main().onCommand(CMD_EXPORT_ALL_BOARD_IMAGES);
        QCOMPARE(prompts_->yesNoQuestions.size(), 1);
        QVERIFY(prompts_->yesNoQuestions.front().endsWith(QStringLiteral("Replace them?")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/sample - Board 1.png")));
        prompts_->yes = true;
        main().onCommand(CMD_EXPORT_ALL_BOARD_IMAGES);
        QVERIFY(QFile::exists(folder + QStringLiteral("/sample - Board 1.png")));
    }

    void aFailedWriteIsSaidInAMessage()
    {
        start();
        // A path below a plain file cannot be created, whatever rights the user running the test
        // has.
        QFile plain(file(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        prompts_->saveAnswer = plain.fileName() + QStringLiteral("/x.png");
        main().onCommand(CMD_EXPORT_FINAL_BOARD_IMAGE);
        QCOMPARE(prompts_->messages.size(), 1);
        QVERIFY2(prompts_->messages.front().startsWith(QStringLiteral("Mirvane|Could not write ")),
                 qPrintable(prompts_->messages.front()));

        // A folder that holds a folder where a board's picture would go.
        const QString folder = file(QStringLiteral("blocked"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sample - Board 2.png")));
        prompts_->folderAnswer = folder;
        // Lets the export go on if the name already present brings up the replace question.
        prompts_->yes = true;
        main().onCommand(CMD_EXPORT_ALL_BOARD_IMAGES);
        // One message from the single export above and one from this run, so the blocked picture
        // is reported once. The PDF checked for below is not written after that failure.
        QCOMPARE(prompts_->messages.size(), 2);
        QVERIFY2(prompts_->messages.back().contains(QStringLiteral("sample - Board 2.png")),
                 qPrintable(prompts_->messages.back()));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/sample.pdf")));
    }

    void theCommandsWaitWhilePlaying()
    {
        start();
        BoardWidget& board = *main().activeBoard();
        board.view().handleKey(KEY_TO_BEGINNING);
        main().onCommand(CMD_PLAY);
        QCOMPARE(board.lecture().doc().transportState, DOCSTATE_PLAY);
        // Refreshes the actions by hand while playing. After CMD_STOP the action is expected to be
        // enabled without this call.
        main().updateCommandStates();
        QVERIFY(!main().action(CMD_EXPORT_FINAL_BOARD_IMAGE)->isEnabled());
        QVERIFY(!main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
        main().onCommand(CMD_STOP);
        QVERIFY(main().action(CMD_EXPORT_ALL_BOARD_IMAGES)->isEnabled());
    }
};

QTEST_MAIN(BoardImageExportTest)
#include "boardimageexport_test.moc"
