// Whatever a crash leaves of a journal, cut at any byte or followed by
// garbage, gives back a prefix of the work and never more than was written.

#include "journalfixture.h"

#include "model/journal/journalformat.h"

#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mirvane::test {
namespace {

// Work that only ever adds, so that every earlier state is a prefix of the last.
QByteArray appendOnlyJournal(JournalFixture& f)
{
    CScribbleDoc& d = f.doc();
    stroke(d, 0, 10);
    recordSound(d, 0, 1, 5);
    f.journal->tick();
    placePicture(d, 0, testPicture(3, 2, 0x00102030));
    recordSound(d, 0, 1, 6);
    f.journal->tick();
    stroke(d, 0, 20);
    return f.crash();
}

// The recovered lecture holds a prefix of the full one's Events and sound.
void expectPrefixOf(CScribbleDoc& full, CScribbleDoc& got)
{
    ASSERT_EQ(got.boardCount, 1);
    const Board& x = full.boards[0];
    const Board& y = got.boards[0];
    ASSERT_LE(y.count(), x.count());
    for (int i = 0; i < y.count(); ++i)
        ASSERT_TRUE(y[i].frame == x[i].frame && y[i].x == x[i].x && y[i].kind == x[i].kind
                    && y[i].phase == x[i].phase)
            << "event " << i;
    const std::vector<std::int16_t> want = soundOf(*full.audio, 0);
    const std::vector<std::int16_t> have = soundOf(*got.audio, 0);
    ASSERT_LE(have.size(), want.size());
    EXPECT_TRUE(std::equal(have.begin(), have.end(), want.begin()));
}

TEST(JournalCut, EveryLengthRecoversAPrefixThatGrowsWithTheLength)
{
    JournalFixture f;
    const QByteArray bytes = appendOnlyJournal(f);
    ASSERT_GT(bytes.size(), 4000);
    std::size_t lastValid = 0;
    int lastRecords = 0;
    for (qsizetype n = 0; n <= bytes.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "cut at " << n);
        const auto r = Recovered::fromBytes(bytes.left(n), false);
        if (!r->ok) {
            // Only a journal cut inside its header or first record says nothing.
            ASSERT_LT(static_cast<std::size_t>(n), journal::HEADER_BYTES + 900);
            ASSERT_EQ(lastRecords, 0);
            continue;
        }
        ASSERT_LE(r->summary.validBytes, static_cast<std::size_t>(n));
        ASSERT_GE(r->summary.validBytes, lastValid);
        ASSERT_GE(r->summary.records, lastRecords);
        lastValid = r->summary.validBytes;
        lastRecords = r->summary.records;
        // Replaying is costly; the result only changes where a record ends.
        if (n == bytes.size() || r->summary.validBytes == static_cast<std::size_t>(n))
            expectPrefixOf(f.doc(), r->doc);
    }
    EXPECT_EQ(lastValid, static_cast<std::size_t>(bytes.size()));
}

TEST(JournalCut, GarbageAfterAnyRecordIsIgnored)
{
    JournalFixture f;
    const QByteArray bytes = appendOnlyJournal(f);
    std::mt19937 random(20240917);
    journal::RecordReader reader(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::vector<std::size_t> ends;
    journal::Record rec;
    while (reader.next(rec))
        ends.push_back(reader.validBytes());
    ASSERT_GE(ends.size(), 5u);
    for (const std::size_t end : ends) {
        for (const int junk : {1, 7, 8, 100, 5000}) {
            QByteArray cut = bytes.left(static_cast<qsizetype>(end));
            for (int i = 0; i < junk; ++i)
                cut.append(static_cast<char>(random() & 0xff));
            const auto r = Recovered::fromBytes(cut, false);
            ASSERT_TRUE(r->ok) << r->error.toStdString();
            EXPECT_EQ(r->summary.validBytes, end) << "garbage of " << junk << " after " << end;
            expectPrefixOf(f.doc(), r->doc);
        }
    }
}

TEST(JournalCut, AFlippedByteEndsTheJournalAtTheRecordBeforeIt)
{
    JournalFixture f;
    const QByteArray bytes = appendOnlyJournal(f);
    journal::RecordReader reader(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    journal::Record rec;
    ASSERT_TRUE(reader.next(rec));
    ASSERT_TRUE(reader.next(rec));
    const std::size_t secondEnd = reader.validBytes();
    ASSERT_TRUE(reader.next(rec));
    QByteArray damaged = bytes;
    damaged[static_cast<qsizetype>(secondEnd) + 20] = static_cast<char>(damaged[static_cast<qsizetype>(secondEnd) + 20] ^ 0x40);
    const auto r = Recovered::fromBytes(damaged, false);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->summary.validBytes, secondEnd);
    expectPrefixOf(f.doc(), r->doc);
}

TEST(JournalCut, FilesThatAreNoJournalAreRefusedWithAReason)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } rows[] = {
        {"empty", QByteArray(), "not a Mirvane recovery journal"},
        {"a lecture file", QByteArray::fromHex("20DD7A000001000001000000"), "not a Mirvane recovery journal"},
        {"another version", QByteArray::fromHex("4D56524A09000000"), "another version"},
        {"a header alone", QByteArray::fromHex("4D56524A01000000"), "ends before"},
    };
    for (const auto& row : rows) {
        const auto r = Recovered::fromBytes(row.bytes, false);
        EXPECT_FALSE(r->ok) << row.name;
        EXPECT_TRUE(r->error.contains(QLatin1String(row.says))) << row.name << ": " << r->error.toStdString();
    }
}

// A pipe where the journal or the lecture it built on should be is refused
// without being opened: opening one waits for a writer that never comes, at
// every start of the program.
TEST(JournalCut, APipeIsRefusedWithoutWaitingForAWriter)
{
    const struct {
        const char* name;
        bool journalIsPipe;  // else the lecture file is
        bool ok;
        const char* says;
    } rows[] = {
        {"the lecture file", false, true, "no longer a plain file"},
        {"the journal", true, false, "not a plain file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("talk.lec"));
        QString journalPath;
        {
            DocFixture lecture;
            ASSERT_TRUE(lecture.doc.onSaveDocument(base, nullptr));
            LectureJournal journal(lecture.doc, dir.path());
            stroke(lecture.doc, 0, 10);
            journal.tick();
            ASSERT_TRUE(journal.waitUntilWritten());
            journalPath = journal.filePath();
        }
        const QString pipe = row.journalIsPipe ? journalPath : base;
        ASSERT_TRUE(QFile::remove(pipe));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        auto recovered = std::make_shared<Recovered>();
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        std::thread recovering([&, recovered] {
            recovered->ok = recoverJournal(journalPath, recovered->doc, &recovered->summary, &recovered->error);
            done.set_value();
        });
        // A bound against a hang, not a measure of speed.
        const bool returned = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!returned) {
            // A writer comes and goes, so that the waiting open returns.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        recovering.join();
        ASSERT_TRUE(returned) << "recovery waited on the pipe";
        EXPECT_EQ(recovered->ok, row.ok) << recovered->error.toStdString();
        const QString said = row.ok ? recovered->summary.message : recovered->error;
        EXPECT_TRUE(said.contains(QLatin1String(row.says))) << said.toStdString();
        if (row.ok) {
            EXPECT_FALSE(recovered->summary.baseUsed);
            EXPECT_EQ(recovered->doc.boards[0].count(), 5);
        }
    }
}

}  // namespace
}  // namespace mirvane::test
