// The recovery journal as the program uses it: every open lecture keeps one,
// closing or saving lets it go, and a start after a crash offers what the
// journals of the crashed program hold.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/commandtable.h"
#include "app/documentmanager.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/mainstatusbar.h"
#include "app/recoveryquestion.h"
#include "app/scribble.h"
#include "audio/audiomanager.h"
#include "audio/waverecorder.h"
#include "model/applicationname.h"
#include "model/event.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/lecturejournal.h"
#include "model/journal/recoveryfolder.h"
#include "model/scribbledoc.h"
#include "view/displaystate.h"
#include "view/tooloptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace mirvane;
using mirvane::test::ScriptedPrompts;

namespace {

// What a lecture held when its program went, to compare with what comes back.
struct LeftBehind {
    QString journal;
    std::vector<std::vector<Event>> events;  // per board in use
    std::vector<int> frames;                 // per board in use
};

std::vector<Event> eventsOf(const Board& board)
{
    std::vector<Event> list;
    for (const Event& e : board)
        list.push_back(e);
    return list;
}

bool sameEvents(const std::vector<Event>& a, const std::vector<Event>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].frame != b[i].frame || a[i].x != b[i].x || a[i].y != b[i].y || a[i].color != b[i].color
            || a[i].kind != b[i].kind || a[i].phase != b[i].phase)
            return false;
    return true;
}

// The lecture's state, board by board, as LeftBehind has it.
LeftBehind stateOf(CScribbleDoc& doc)
{
    LeftBehind s;
    const int selected = doc.audio->getCurrentBoard();
    for (int b = 0; b < doc.boardCount; ++b) {
        s.events.push_back(eventsOf(doc.boards[static_cast<std::size_t>(b)]));
        doc.audio->selectBoard(b);
        s.frames.push_back(doc.audio->boardChunkCount());
    }
    doc.audio->selectBoard(selected);
    return s;
}

// Sound and strokes on board 0 of doc, at its end.
void addWork(CScribbleDoc& doc, int chunks, int strokes)
{
    doc.audio->selectBoard(0);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 700);
    for (int i = 0; i < chunks; ++i) {
        doc.audio->serviceBuffers();
        doc.audio->processChunk(chunk.data(), doc.audio->boardChunkCount());
    }
    doc.boardPosition[0] = doc.audio->boardChunkCount();
    for (int s = 0; s < strokes; ++s) {
        doc.recordPoint(0, EVENTPHASE_DOWN, 100 + 20 * s, 200);
        doc.recordPoint(0, EVENTPHASE_DRAG, 150 + 20 * s, 260);
        doc.recordPoint(0, EVENTPHASE_UP, 150 + 20 * s, 260);
        doc.recordPoint(0, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
    }
}

// A lecture whose program was killed: its journal in the recovery folder,
// no longer locked. base, when given, is the file it was opened from.
LeftBehind leaveJournal(const QString& title, int chunks, int strokes, const QString& base = {})
{
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (base.isEmpty()) {
        doc.onNewDocument();
        doc.title = title;
    } else {
        QString error;
        if (!doc.onOpenDocument(base, &error))
            qWarning() << error;
        doc.justLoaded = false;
        doc.loading = false;
    }
    LectureJournal journal(doc);
    addWork(doc, chunks, strokes);
    journal.tick();
    if (!journal.waitUntilWritten())
        qWarning() << "journal not written";
    LeftBehind left = stateOf(doc);
    left.journal = journal.filePath();
    return left;
}

QStringList journalsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<CScribbleApp> app_;
    std::unique_ptr<QTemporaryDir> dir_;

    CMainFrame& main() { return *app_->mainFrame(); }
    DocumentManager& docs() { return main().documents(); }
    QString folder() const { return journal::recoveryFolder(); }
    void start(const QStringList& arguments = {})
    {
        app_ = std::make_unique<CScribbleApp>();
        QVERIFY(app_->initInstance(QStringList{QStringLiteral("--no-splash")} + arguments));
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
    // The program ends without closing its lectures, as a crash leaves them:
    // their journals stay.
    void crash() { app_.reset(); }
    QString recoveryPane() { return main().mainStatusBar().recoveryStatus(); }
    bool recoveryPaneVisible()
    {
        auto* pane = main().findChild<QLabel*>(QStringLiteral("recoveryPane"));
        return pane && pane->isVisible();
    }

private slots:
    void initTestCase()
    {
        // As the program names itself: the recovery folder follows the name.
        QCoreApplication::setOrganizationName(APPLICATION_NAME);
        QCoreApplication::setApplicationName(APPLICATION_NAME);
    }

    void init()
    {
        display::reset();
        tooloptions::reset();
        // A data folder of its own for every case: no journal of one case
        // is offered to the next.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("XDG_CONFIG_HOME", dir_->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toUtf8());
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        if (app_)
            for (LectureDocument* d : docs().documents())
                d->setModified(false);
        app_.reset();
        prompts_.reset();
        dir_.reset();
    }

    void theQuestionSaysHowMuchComesBack_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("said");
        QTest::newRow("seconds") << 125 << 1 << "12 s of sound and 1 drawing action";
        QTest::newRow("just under a minute") << 599 << 2 << "59 s of sound and 2 drawing actions";
        QTest::newRow("a minute") << 600 << 0 << "1 min of sound and no drawing actions";
        QTest::newRow("minutes, thousands") << 41 * 600 + 599 << 2310 << "41 min of sound and 2,310 drawing actions";
        QTest::newRow("nothing but drawing") << 0 << 1000000 << "no sound and 1,000,000 drawing actions";
    }

    void theQuestionSaysHowMuchComesBack()
    {
        QFETCH(int, frames);
        QFETCH(int, actions);
        QFETCH(QString, said);
        RecoverySummary summary;
        summary.title = QStringLiteral("Lecture1");
        summary.soundFrames = frames;
        summary.drawingActions = actions;
        QCOMPARE(recoveryQuestion(summary),
                 QStringLiteral("Mirvane was closed while 'Lecture1' had unsaved changes: %1. Recover it?\n\n"
                                "No deletes the recovery file.")
                     .arg(said));
    }

    // Yes: the lecture opens as it was, modified, in place of the new one,
    // and its journal goes on, so that a second crash loses nothing either.
    void yesOpensTheLectureWithEveryEventAndItsSound()
    {
        const LeftBehind left = leaveJournal(QStringLiteral("Lecture1"), 41, 3);
        QVERIFY(QFile::exists(left.journal));
        prompts_->yesFirstAnswers = {true};
        start();
        QCOMPARE(prompts_->yesFirstQuestions,
                 QStringList{QStringLiteral("Mirvane|Mirvane was closed while 'Lecture1' had unsaved changes: 4 s of "
                                            "sound and 3 drawing actions. Recover it?\n\nNo deletes the recovery file.")});
        QCOMPARE(docs().count(), 1);
        LectureDocument& lecture = *docs().documents().front();
        QVERIFY(lecture.isModified());
        QCOMPARE(lecture.doc().title, QStringLiteral("Lecture1"));
        QCOMPARE(main().windowTitle(), QStringLiteral("Mirvane - Lecture1"));
        const LeftBehind back = stateOf(lecture.doc());
        QCOMPARE(back.frames, left.frames);
        QVERIFY(sameEvents(back.events[0], left.events[0]));
        QVERIFY(lecture.journal());
        QCOMPARE(lecture.journal()->filePath(), left.journal);
        QVERIFY(lecture.journal()->isOn());
        QVERIFY(prompts_->messages.isEmpty());

        // More work, and the program goes again: the journal it carried on
        // gives back both.
        CScribbleDoc& doc = lecture.doc();
        doc.justLoaded = false;
        doc.loading = false;
        addWork(doc, 5, 1);
        lecture.journal()->tick();
        QVERIFY(lecture.journal()->waitUntilWritten());
        const LeftBehind more = stateOf(doc);
        crash();
        QCOMPARE(journalsIn(folder()).size(), 1);
        prompts_->yesFirstAnswers = {true};
        start();
        QCOMPARE(prompts_->yesFirstQuestions.size(), 2);
        QVERIFY(prompts_->yesFirstQuestions[1].contains(QStringLiteral("4 s of sound and 4 drawing actions")));
        const LeftBehind again = stateOf(docs().documents().front()->doc());
        QCOMPARE(again.frames, more.frames);
        QVERIFY(sameEvents(again.events[0], more.events[0]));

        // A new lecture is numbered past the recovered one.
        docs().newDocument();
        QCOMPARE(docs().documents().back()->doc().title, QStringLiteral("Lecture2"));
    }

    void noDeletesTheJournalAndStartsAsUsual()
    {
        const LeftBehind left = leaveJournal(QStringLiteral("Lecture1"), 12, 1);
        prompts_->yesFirstAnswers = {false};
        start();
        QCOMPARE(prompts_->yesFirstQuestions.size(), 1);
        QVERIFY(!QFile::exists(left.journal));
        QVERIFY(!QFile::exists(journal::oldLockPathOf(left.journal)));
        // The usual empty lecture, with a journal of its own.
        QCOMPARE(docs().count(), 1);
        LectureDocument& fresh = *docs().documents().front();
        QVERIFY(!fresh.isModified());
        QVERIFY(fresh.doc().boards[0].isEmpty());
        QCOMPARE(journalsIn(folder()).size(), 1);
        QVERIFY(fresh.journal()->filePath() != left.journal);
    }

    // The file it was opened from changed after the crash: only what the
    // journal itself holds comes back, as a new lecture, and the question says so.
    void aChangedBaseComesBackAsANewLectureAndTheQuestionSaysSo()
    {
        HeadlessHost host;
        const QString file = dir_->filePath(QStringLiteral("talk.lec"));
        {
            CScribbleDoc doc(host, host);
            doc.onNewDocument();
            addWork(doc, 10, 2);
            QString error;
            QVERIFY2(doc.onSaveDocument(file, &error), qPrintable(error));
        }
        const LeftBehind left = leaveJournal({}, 7, 1, file);
        {
            // Someone else saves over it meanwhile.
            CScribbleDoc other(host, host);
            other.onNewDocument();
            addWork(other, 3, 0);
            QString error;
            QVERIFY2(other.onSaveDocument(file, &error), qPrintable(error));
        }
        prompts_->yesFirstAnswers = {true};
        start();
        QCOMPARE(prompts_->yesFirstQuestions.size(), 1);
        const QString asked = prompts_->yesFirstQuestions.front();
        QVERIFY2(asked.contains(QStringLiteral("'talk.lec'")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("has changed since")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("as a new lecture")), qPrintable(asked));
        QVERIFY2(asked.endsWith(QStringLiteral("No deletes the recovery file.")), qPrintable(asked));
        QCOMPARE(docs().count(), 1);
        LectureDocument& lecture = *docs().documents().front();
        QVERIFY(lecture.isModified());
        QCOMPARE(lecture.doc().title, QStringLiteral("talk.lec"));
        // Not the changed file's to be overwritten by a plain Save.
        QVERIFY(lecture.doc().path.isEmpty());
        const LeftBehind back = stateOf(lecture.doc());
        QCOMPARE(back.frames, std::vector<int>{7});
        // The stroke drawn after opening, without the two of the file.
        QCOMPARE(back.events[0].size(), std::size_t{4});
        QVERIFY(sameEvents(back.events[0],
                           std::vector<Event>(left.events[0].end() - 4, left.events[0].end())));
        prompts_->saveAnswer.clear();
        main().onCommand(ID_FILE_SAVE_AS);
        QCOMPARE(prompts_->saveProposals, QStringList{QStringLiteral("talk.lec")});
    }

    void severalJournalsAreAskedAboutOneByOneThenTheNamedFileOpens()
    {
        const QString file = dir_->filePath(QStringLiteral("named.lec"));
        {
            HeadlessHost host;
            CScribbleDoc doc(host, host);
            doc.onNewDocument();
            QString error;
            QVERIFY2(doc.onSaveDocument(file, &error), qPrintable(error));
        }
        const LeftBehind first = leaveJournal(QStringLiteral("Lecture1"), 20, 1);
        // Journals are offered oldest first; two written within the same
        // millisecond on a busy machine would have no order of their own.
        QFile firstFile(first.journal);
        QVERIFY(firstFile.open(QIODevice::ReadWrite));
        QVERIFY(firstFile.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        firstFile.close();
        const LeftBehind second = leaveJournal(QStringLiteral("Lecture2"), 0, 2);
        prompts_->yesFirstAnswers = {false, true};
        start({file});
        QCOMPARE(prompts_->yesFirstQuestions.size(), 2);
        QVERIFY(prompts_->yesFirstQuestions[0].contains(QStringLiteral("'Lecture1'")));
        QVERIFY(prompts_->yesFirstQuestions[1].contains(QStringLiteral("'Lecture2'")));
        QVERIFY(!QFile::exists(first.journal));
        QVERIFY(QFile::exists(second.journal));
        QStringList titles;
        for (LectureDocument* d : docs().documents())
            titles.append(d->doc().title);
        QCOMPARE(titles, (QStringList{QStringLiteral("Lecture2"), QStringLiteral("named.lec")}));
    }

    // Whatever a lock file beside a journal says (nothing, after a power cut;
    // garbage; another machine's name, after the machine was renamed), the
    // journal of a program that is gone is offered, and the file goes.
    void aJournalBesideAStaleLockFileIsOffered_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\x7f not a lock at all \xff", 22);
        QTest::newRow("another host") << QByteArray("4242\nMirvane\nan-old-machine-name\n");
    }

    void aJournalBesideAStaleLockFileIsOffered()
    {
        QFETCH(QByteArray, lock);
        const LeftBehind left = leaveJournal(QStringLiteral("Lecture1"), 12, 2);
        QFile file(journal::oldLockPathOf(left.journal));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
        file.close();
        prompts_->yesFirstAnswers = {true};
        start();
        QCOMPARE(prompts_->yesFirstQuestions.size(), 1);
        QVERIFY(prompts_->yesFirstQuestions.front().contains(QStringLiteral("'Lecture1'")));
        QCOMPARE(docs().count(), 1);
        QVERIFY(sameEvents(stateOf(docs().documents().front()->doc()).events[0], left.events[0]));
        QVERIFY(!QFile::exists(file.fileName()));
    }

    // Two programs had the same lecture open and both went: both copies come
    // back, told apart by their titles, and the second is not saved over
    // the first one's file by a plain Save.
    void twoCopiesOfOneLectureComeBackNamedApart()
    {
        const QString file = dir_->filePath(QStringLiteral("talk.lec"));
        {
            HeadlessHost host;
            CScribbleDoc doc(host, host);
            doc.onNewDocument();
            QString error;
            QVERIFY2(doc.onSaveDocument(file, &error), qPrintable(error));
        }
        leaveJournal({}, 4, 1, file);
        leaveJournal({}, 9, 2, file);
        prompts_->yesFirstAnswers = {true, true};
        start();
        QCOMPARE(prompts_->yesFirstQuestions.size(), 2);
        QStringList titles;
        for (LectureDocument* d : docs().documents())
            titles.append(d->doc().title);
        QCOMPARE(titles, (QStringList{QStringLiteral("talk.lec"), QStringLiteral("talk.lec (recovered 2)")}));
        LectureDocument& first = *docs().documents()[0];
        LectureDocument& second = *docs().documents()[1];
        QCOMPARE(first.doc().path, file);
        QVERIFY(second.doc().path.isEmpty());
        main().mdiArea().setActiveSubWindow(second.focusedFrame());
        QCOMPARE(main().windowTitle(), QStringLiteral("Mirvane - talk.lec (recovered 2)"));
        prompts_->saveAnswer.clear();
        main().onCommand(ID_FILE_SAVE);
        QCOMPARE(prompts_->saveProposals, QStringList{QStringLiteral("talk (recovered 2).lec")});
    }

    // Nothing to ask about: an empty file, and a journal with nothing after
    // its start, go without a word; one that does not read is set aside.
    void journalsWithNothingInThemGoAndUnreadableOnesAreSetAside()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString empty = QDir(folder()).filePath(QStringLiteral("lecture-1-1-00000000.journal"));
        const QString garbage = QDir(folder()).filePath(QStringLiteral("lecture-1-2-00000000.journal"));
        QFile(empty).open(QIODevice::WriteOnly);
        QFile g(garbage);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("this is not a journal at all");
        g.close();
        const LeftBehind unchanged = leaveJournal(QStringLiteral("Lecture1"), 0, 0);
        start();
        QVERIFY(prompts_->yesFirstQuestions.isEmpty());
        QVERIFY(!QFile::exists(empty));
        QVERIFY(!QFile::exists(unchanged.journal));
        QVERIFY(!QFile::exists(garbage));
        QVERIFY(QFile::exists(garbage + QStringLiteral(".unreadable")));
        QCOMPARE(prompts_->messages.size(), 1);
        QVERIFY2(prompts_->messages.front().contains(QStringLiteral("not a Mirvane recovery journal")),
                 qPrintable(prompts_->messages.front()));
        QCOMPARE(docs().count(), 1);
        QCOMPARE(docs().documents().front()->doc().title, QStringLiteral("Lecture1"));
    }

    // The journal lives as long as the lecture is open and unsaved: a save
    // starts it again on the file, closing deletes it, and so does leaving
    // the program by its window.
    void savingRestartsTheJournalAndClosingOrLeavingDeletesIt()
    {
        start();
        LectureDocument* lecture = docs().active();
        QVERIFY(lecture && lecture->journal());
        const QString first = lecture->journal()->filePath();
        QTRY_VERIFY(QFile::exists(first));
        addWork(lecture->doc(), 3, 1);
        lecture->setModified(true);
        prompts_->saveAnswer = dir_->filePath(QStringLiteral("saved.lec"));
        main().onCommand(ID_FILE_SAVE);
        QVERIFY(!lecture->isModified());
        const QString second = lecture->journal()->filePath();
        QVERIFY(second != first);
        QTRY_VERIFY(!QFile::exists(first));
        QTRY_VERIFY(QFile::exists(second));

        // Closed with "No" to saving.
        lecture->setModified(true);
        prompts_->saveChanges = Prompts::SaveAnswer::Discard;
        main().onCommand(ID_FILE_CLOSE);
        QCOMPARE(docs().count(), 0);
        QTRY_VERIFY(journalsIn(folder()).isEmpty());

        // The program's window closed, a lecture modified and let go.
        docs().newDocument();
        docs().active()->setModified(true);
        QTRY_COMPARE(journalsIn(folder()).size(), 1);
        main().close();
        QCOMPARE(docs().count(), 0);
        crash();
        QVERIFY(journalsIn(folder()).isEmpty());
    }

    // The heartbeat polls the recording lecture's journal: what the device
    // delivered, the stop's last chunks too, is journaled without any
    // drawing to set it off.
    void aRecordingIsJournaledAtTheTicks()
    {
        start();
        BoardWidget& b = *main().activeBoard();
        b.setFocus();
        QTest::keyClick(&b, Qt::Key_R);
        CScribbleDoc& doc = b.lecture().doc();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 5, 5000);
        QTest::keyClick(&b, Qt::Key_S);
        QCOMPARE(doc.transportState, DOCSTATE_STOP);
        const int recorded = doc.audio->boardChunkCount();
        LectureJournal& journal = *b.lecture().journal();
        auto journaled = [&] {
            journal.waitUntilWritten();
            HeadlessHost host;
            CScribbleDoc reread(host, host);
            RecoverySummary summary;
            QString error;
            return recoverJournal(journal.filePath(), reread, &summary, &error) ? summary.soundFrames : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(journaled(), recorded, 5000);
    }

    // A journal that cannot be written never stops a recording; the status
    // bar says so while that lecture has the keyboard.
    void recoveryOffIsShownAndTheRecordingGoesOn()
    {
        const QString notAFolder = dir_->filePath(QStringLiteral("data-file"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        qputenv("XDG_DATA_HOME", notAFolder.toUtf8());
        start();
        BoardWidget& b = *main().activeBoard();
        b.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(recoveryPane().startsWith(QStringLiteral("Recovery off: ")), 5000);
        QVERIFY(recoveryPaneVisible());
        // The status line of the tick stays as it is.
        QVERIFY(main().statusText().contains(QStringLiteral("stopped")));
        QTest::keyClick(&b, Qt::Key_R);
        CScribbleDoc& doc = b.lecture().doc();
        QTRY_VERIFY_WITH_TIMEOUT(doc.audio->boardChunkCount() >= 5, 5000);
        QCOMPARE(doc.transportState, DOCSTATE_RECORD);
        QVERIFY(doc.audio->waveRecorder().isActive());
        QVERIFY(recoveryPane().startsWith(QStringLiteral("Recovery off: ")));
        QTest::keyClick(&b, Qt::Key_S);

        // A lecture whose journal works has the pane hidden.
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toUtf8());
        docs().newDocument();
        QTRY_VERIFY(recoveryPane().isEmpty());
        QVERIFY(!recoveryPaneVisible());
    }
};

QTEST_MAIN(RecoveryTest)
#include "recovery_test.moc"
