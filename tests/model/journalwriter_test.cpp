// The journal's worker: changes reach the disk without anyone waiting, and a
// journal that cannot be written turns itself off and says why.

#include "journalfixture.h"

#include "model/journal/recoveryfolder.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace mirvane::test {
namespace {

// Polls until cond holds; a bound against a hang, not a measure of speed.
template <typename Cond>
bool eventually(Cond cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int eventsOnDisk(const QString& path)
{
    const auto r = Recovered::fromBytes(readAll(path), false);
    return r->ok ? r->doc.boards[0].count() : -1;
}

TEST(JournalWriter, ChangesReachTheDiskWithoutAFlush)
{
    JournalFixture f;
    stroke(f.doc(), 0, 10);
    f.journal->tick();
    const QString path = f.journal->filePath();
    EXPECT_TRUE(eventually([&] { return eventsOnDisk(path) == 5; }));
    stroke(f.doc(), 0, 20);
    EXPECT_TRUE(eventually([&] { return eventsOnDisk(path) == 10; }));
    EXPECT_TRUE(f.journal->isOn());
    EXPECT_TRUE(f.journal->status().isEmpty());
}

TEST(JournalWriter, AFolderThatCannotBeMadeTurnsTheJournalOffWithTheReason)
{
    QTemporaryDir dir;
    // A file where the folder should be: refused also to root.
    const QString blocker = dir.filePath("recovery");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DocFixture lecture;
    LectureJournal journal(lecture.doc, blocker + QStringLiteral("/inner"));
    stroke(lecture.doc, 0, 10);
    ASSERT_TRUE(eventually([&] { return !journal.isOn(); }));
    EXPECT_TRUE(journal.status().startsWith(QStringLiteral("Recovery off: "))) << journal.status().toStdString();
    EXPECT_TRUE(journal.offReason().contains(QStringLiteral("inner"))) << journal.offReason().toStdString();
    // The lecture goes on without it.
    stroke(lecture.doc, 0, 20);
    journal.tick();
    EXPECT_EQ(lecture.doc.boards[0].count(), 10);
}

TEST(JournalWriter, AFullDiskTurnsTheJournalOffAndKeepsWhatWasWritten)
{
    JournalFixture f;
    stroke(f.doc(), 0, 10);
    ASSERT_TRUE(f.journal->waitUntilWritten());
    // A file size limit fails writes as a full disk does, for root as well.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = static_cast<rlim_t>(QFileInfo(f.journal->filePath()).size() + 20000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    recordSound(f.doc(), 0, 10, 3);
    f.journal->tick();
    const bool off = eventually([&] { return !f.journal->isOn(); });
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(off);
    EXPECT_TRUE(f.journal->status().startsWith(QStringLiteral("Recovery off: cannot write")))
        << f.journal->status().toStdString();
    // What reached the disk still recovers, up to a whole record.
    const auto r = Recovered::fromBytes(readAll(f.journal->filePath()), false);
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->doc.boards[0].count(), 5);
    EXPECT_LT(soundOf(*r->doc.audio, 0).size(), 10u);
}

TEST(JournalWriter, SavingStartsAnEmptyJournalOnTheSavedFile)
{
    JournalFixture f;
    stroke(f.doc(), 0, 10);
    ASSERT_TRUE(f.journal->waitUntilWritten());
    const QString first = f.journal->filePath();
    const QString saved = f.folder.filePath("saved.lec");
    ASSERT_TRUE(f.doc().onSaveDocument(saved, nullptr));
    const QString second = f.journal->filePath();
    EXPECT_NE(second, first);
    ASSERT_TRUE(f.journal->waitUntilWritten());
    f.journal->tick();
    EXPECT_TRUE(eventually([&] { return !QFileInfo::exists(first); }));
    const auto r = Recovered::fromBytes(readAll(second));
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    EXPECT_TRUE(r->summary.baseUsed);
    EXPECT_EQ(r->summary.records, 1);
    EXPECT_EQ(r->doc.boards[0].count(), 5);
}

TEST(JournalWriter, ClosingDeletesTheJournalAndALiveOneIsNoOrphan)
{
    JournalFixture f;
    stroke(f.doc(), 0, 10);
    ASSERT_TRUE(f.journal->waitUntilWritten());
    const QString path = f.journal->filePath();
    EXPECT_TRUE(findOrphanJournals(f.folder.path()).isEmpty());

    // A second lecture that dies: its journal is left for a later start.
    DocFixture other;
    auto dead = std::make_unique<LectureJournal>(other.doc, f.folder.path());
    stroke(other.doc, 0, 10);
    ASSERT_TRUE(dead->waitUntilWritten());
    const QString deadPath = dead->filePath();
    dead.reset();
    EXPECT_EQ(findOrphanJournals(f.folder.path()), QStringList{deadPath});

    f.journal->discard();
    EXPECT_TRUE(f.journal->filePath().isEmpty());
    f.journal.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(deleteJournal(deadPath));
    EXPECT_TRUE(QDir(f.folder.path()).isEmpty());
}

TEST(JournalWriter, TheDefaultFolderIsTheDataFolderFromTheEnvironment)
{
    QTemporaryDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString folder = journal::recoveryFolder();
    qputenv("XDG_DATA_HOME", old);
    EXPECT_TRUE(folder.startsWith(data.path())) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/recovery")));
    // Two names in one process never meet.
    EXPECT_NE(journal::newJournalPath(folder), journal::newJournalPath(folder));
}

// The store is the interface thread's: a journal called from another thread
// stops a debug build and reads nothing in any other.
TEST(JournalWriterDeathTest, TheLectureIsReadOnItsInterfaceThreadOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    JournalFixture f;
    ASSERT_TRUE(f.journal->waitUntilWritten());
    addSound(*f.doc().audio, 0, 2, 5);
    const QString path = f.journal->filePath();
    const auto elsewhere = [&] {
        std::thread other([&] {
            f.journal->tick();
            f.journal->restart();
        });
        other.join();
    };
    EXPECT_DEBUG_DEATH(elsewhere(), "interface thread");
    EXPECT_EQ(f.journal->filePath(), path);
    ASSERT_TRUE(f.journal->waitUntilWritten());
    EXPECT_EQ(Recovered::fromBytes(readAll(path))->summary.records, 1);
    f.journal->tick();
    EXPECT_EQ(soundOf(*Recovered::fromBytes(f.crash())->doc.audio, 0), (std::vector<std::int16_t>{5, 5}));
}

}  // namespace
}  // namespace mirvane::test
