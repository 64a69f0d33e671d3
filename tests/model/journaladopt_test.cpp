// A recovered lecture carries its journal on: after more work and another
// crash, the next start gives back the base, every earlier session and the
// work since, whatever the first crash left at the journal's end.

#include "journalfixture.h"

#include "model/journal/journalformat.h"
#include "model/journal/recoveryfolder.h"

#include <QFileInfo>

#include <chrono>
#include <functional>
#include <thread>

namespace mirvane::test {
namespace {

// What happened to the files between a crash and the next start.
enum class Damage {
    None,
    TornRecord,     // the last record was only partly written
    UnusableRecord, // an intact record that cannot be replayed ends the journal
    HalfUsable,     // such a record whose first Event alone would go in
    BaseMissing,    // the lecture file the journal built on is gone
};

struct Carry {
    const char* name;
    bool fromFile;  // the first session opened a saved lecture
    Damage damage;
    std::function<void(DocFixture&)> first;
    // Each session after a recovery, numbered from 1.
    std::function<void(DocFixture&, int session)> later;
};

void PrintTo(const Carry& c, std::ostream* os)
{
    *os << c.name;
}

void selectAtEnd(CScribbleDoc& doc, int board)
{
    doc.audio->selectBoard(board);
    doc.boardPosition[static_cast<std::size_t>(board)] = doc.audio->boardChunkCount();
}

// eventsOnBoard0: how many Events the journal holds on board 0.
void damage(Damage what, const QString& journalPath, int eventsOnBoard0)
{
    if (what == Damage::None || what == Damage::BaseMissing)
        return;
    QFile file(journalPath);
    ASSERT_TRUE(file.open(QIODevice::Append));
    if (what == Damage::TornRecord) {
        // A frame that promises more than follows it.
        const char torn[] = {char(0x40), 0, 0, 0, char(0x12), char(0x34), 0, 0, 5, 0, 1, 2};
        file.write(torn, sizeof torn);
    } else if (what == Damage::UnusableRecord) {
        QByteArray out;
        const std::size_t start = journal::beginRecord(out, journal::RecordType::Swap);
        journal::FieldWriter(out).i32(MAX_BOARDS);
        journal::finishRecord(out, start);
        file.write(out);
    } else if (what == Damage::HalfUsable) {
        // A line, then a picture, which comes in records of its own.
        QByteArray out;
        const std::size_t start = journal::beginRecord(out, journal::RecordType::Events);
        journal::FieldWriter w(out);
        for (const std::int32_t v : {0, eventsOnBoard0, 2})
            w.i32(v);
        for (const std::int32_t v : {0, 5, 5, 1, EVENTKIND_LINE, EVENTPHASE_DOWN})
            w.i32(v);
        for (const std::int32_t v : {0, 5, 5, 1, EVENTKIND_IMAGE, EVENTPHASE_DOWN})
            w.i32(v);
        journal::finishRecord(out, start);
        file.write(out);
    }
}

// A lecture as a later start shows it: rebuilt from its journal into a
// framework of windows, the journal carried on.
struct CarriedOn {
    explicit CarriedOn(const QString& journalPath)
    {
        QString error;
        ok = recoverJournal(journalPath, lecture.doc, &summary, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        lecture.host.windows.clear();
        lecture.host.createBoardWindow();  // the framework's window of board 0
        lecture.doc.openBoardWindows();
        journal = LectureJournal::adopt(lecture.doc, journalPath, summary);
        // Taken over where the replay ended, nothing after it.
        EXPECT_TRUE(journal->waitUntilWritten()) << journal->status().toStdString();
        EXPECT_EQ(QFileInfo(journalPath).size(), static_cast<qint64>(summary.end.bytes));
    }

    // Killed again: the journal's file stays as it is on disk.
    void crash()
    {
        EXPECT_TRUE(journal->waitUntilWritten()) << journal->status().toStdString();
        journal.reset();
    }

    DocFixture lecture;
    RecoverySummary summary;
    bool ok = false;
    std::unique_ptr<LectureJournal> journal;
};

void firstWork(DocFixture& l)
{
    CScribbleDoc& d = l.doc;
    selectAtEnd(d, 0);
    recordSound(d, 0, 2, 100);
    stroke(d, 0, 10);
    d.insertBoard(0);
    selectAtEnd(d, 1);
    recordSound(d, 1, 3, 101);
    stroke(d, 1, 20);
}

void laterWork(DocFixture& l, int session)
{
    CScribbleDoc& d = l.doc;
    const auto tone = static_cast<std::int16_t>(200 + 10 * session);
    selectAtEnd(d, 0);
    stroke(d, 0, 30 * session);
    recordSound(d, 0, 2, tone);
    stroke(d, 0, 40 * session);
    d.undoInCurrentFrame(0);
    placePicture(d, 0, testPicture(5, 4, 0x00204060u + static_cast<QRgb>(session)));
    selectAtEnd(d, 1);
    recordSound(d, 1, 1, static_cast<std::int16_t>(tone + 1));
    stroke(d, 1, 50 * session);
    d.title = QStringLiteral("Session %1").arg(session);
}

void laterWorkWithBoardMoves(DocFixture& l, int session)
{
    CScribbleDoc& d = l.doc;
    laterWork(l, session);
    l.host.windowOf(0)->swapWithNext();
    selectAtEnd(d, 0);
    stroke(d, 0, 60 * session);
    recordSound(d, 0, 2, static_cast<std::int16_t>(300 + session));
    // A board from an earlier session cut back into what came before it.
    selectAtEnd(d, 1);
    d.boardPosition[1] = 1;
    d.killFromCurrentFrame(1);
    selectAtEnd(d, 1);
    stroke(d, 1, 70 * session);
}

const Carry kCarries[] = {
    {"a new lecture", false, Damage::None, firstWork, laterWork},
    {"an opened lecture", true, Damage::None, firstWork, laterWork},
    {"an opened lecture whose boards move and are cut", true, Damage::None, firstWork, laterWorkWithBoardMoves},
    {"a torn last record", false, Damage::TornRecord, firstWork, laterWorkWithBoardMoves},
    {"a record that cannot be replayed", true, Damage::UnusableRecord, firstWork, laterWork},
    {"a record that can be replayed only in part", false, Damage::HalfUsable, firstWork, laterWork},
    {"a base file gone after the first crash", true, Damage::BaseMissing, firstWork, laterWorkWithBoardMoves},
};

class JournalAdopt : public testing::TestWithParam<Carry> {};

TEST_P(JournalAdopt, EveryCrashAfterARecoveryGivesBackAllTheWork)
{
    const Carry& c = GetParam();
    QTemporaryDir dir;
    const QString base = dir.filePath("base.lec");
    if (c.fromFile) {
        DocFixture saved;
        recordSound(saved.doc, 0, 3, 9);
        stroke(saved.doc, 0, 500);
        ASSERT_TRUE(saved.doc.onSaveDocument(base, nullptr));
    }

    // The first session, killed.
    auto live = std::make_unique<DocFixture>();
    if (c.fromFile) {
        QString error;
        ASSERT_TRUE(live->doc.onOpenDocument(base, &error)) << error.toStdString();
        live->host.windows.clear();
        live->host.createBoardWindow();
        live->doc.openBoardWindows();
    }
    auto journal = std::make_unique<LectureJournal>(live->doc, dir.filePath("recovery"));
    c.first(*live);
    journal->tick();
    ASSERT_TRUE(journal->waitUntilWritten());
    const QString path = journal->filePath();
    journal.reset();
    if (c.damage == Damage::BaseMissing) {
        ASSERT_TRUE(QFile::remove(base));
    }

    // Two more sessions, each recovered from the one before and killed, and
    // the start after them.
    CScribbleDoc* shown = &live->doc;
    std::vector<std::unique_ptr<CarriedOn>> sessions;
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE(testing::Message() << "start " << session);
        damage(c.damage, path, shown->boards[0].count());
        sessions.push_back(std::make_unique<CarriedOn>(path));
        CarriedOn& now = *sessions.back();
        ASSERT_TRUE(now.ok);
        ASSERT_TRUE(now.journal->isOn()) << now.journal->status().toStdString();
        EXPECT_EQ(now.journal->filePath(), path);
        switch (c.damage) {
        case Damage::None:
        case Damage::TornRecord:
            EXPECT_TRUE(now.summary.message.isEmpty()) << now.summary.message.toStdString();
            break;
        case Damage::UnusableRecord:
        case Damage::HalfUsable:
            EXPECT_TRUE(now.summary.message.contains(QStringLiteral("could not be used")));
            break;
        case Damage::BaseMissing:
            EXPECT_TRUE(now.summary.message.contains(QStringLiteral("new lecture")));
            break;
        }
        // The first start after the base went lacks the base's part.
        if (c.damage != Damage::BaseMissing || session > 1)
            expectSameLecture(*shown, now.lecture.doc);
        if (session == 3)
            break;
        c.later(now.lecture, session);
        now.journal->tick();
        now.crash();
        shown = &now.lecture.doc;
    }
}

INSTANTIATE_TEST_SUITE_P(Carries, JournalAdopt, testing::ValuesIn(kCarries),
                         [](const testing::TestParamInfo<Carry>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A killed new lecture with a stroke, for the tests below.
QString killedJournal(const QString& folder)
{
    DocFixture lecture;
    LectureJournal journal(lecture.doc, folder);
    stroke(lecture.doc, 0, 10);
    EXPECT_TRUE(journal.waitUntilWritten());
    return journal.filePath();
}

TEST(JournalAdopt, ACarriedOnJournalIsHeldAndNoOrphan)
{
    QTemporaryDir dir;
    const QString path = killedJournal(dir.path());
    ASSERT_EQ(findOrphanJournals(dir.path()), QStringList{path});
    CarriedOn first(path);
    ASSERT_TRUE(first.journal->isOn());
    EXPECT_TRUE(findOrphanJournals(dir.path()).isEmpty());
    // Another program that recovered the same journal cannot write to it.
    DocFixture lecture;
    RecoverySummary summary;
    ASSERT_TRUE(recoverJournal(path, lecture.doc, &summary, nullptr));
    const auto second = LectureJournal::adopt(lecture.doc, path, summary);
    EXPECT_FALSE(second->waitUntilWritten());
    EXPECT_TRUE(second->status().contains(QStringLiteral("cannot lock"))) << second->status().toStdString();
    stroke(lecture.doc, 0, 30);
    ASSERT_TRUE(first.journal->waitUntilWritten());
    EXPECT_EQ(QFileInfo(path).size(), static_cast<qint64>(summary.end.bytes));
}

TEST(JournalAdopt, AJournalCutShorterSinceItWasRecoveredIsNotCarriedOn)
{
    QTemporaryDir dir;
    const QString path = killedJournal(dir.path());
    DocFixture lecture;
    RecoverySummary summary;
    ASSERT_TRUE(recoverJournal(path, lecture.doc, &summary, nullptr));
    ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(summary.end.bytes) - 1));
    const auto journal = LectureJournal::adopt(lecture.doc, path, summary);
    EXPECT_FALSE(journal->waitUntilWritten());
    EXPECT_TRUE(journal->status().contains(QStringLiteral("changed after it was recovered")))
        << journal->status().toStdString();
}

TEST(JournalAdopt, SavingARecoveredLectureLetsItsJournalGo)
{
    QTemporaryDir dir;
    const QString path = killedJournal(dir.path());
    CarriedOn carried(path);
    stroke(carried.lecture.doc, 0, 20);
    const QString saved = dir.filePath("saved.lec");
    ASSERT_TRUE(carried.lecture.doc.onSaveDocument(saved, nullptr));
    const QString next = carried.journal->filePath();
    EXPECT_NE(next, path);
    EXPECT_EQ(QFileInfo(next).absolutePath(), QFileInfo(path).absolutePath());
    ASSERT_TRUE(carried.journal->waitUntilWritten());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (QFileInfo::exists(path) && std::chrono::steady_clock::now() < end) {
        carried.journal->tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    const auto r = Recovered::fromBytes(readAll(next));
    ASSERT_TRUE(r->ok);
    EXPECT_TRUE(r->summary.baseUsed);
    EXPECT_EQ(r->summary.records, 1);
    expectSameLecture(carried.lecture.doc, r->doc);
}

}  // namespace
}  // namespace mirvane::test
