// The journal's worker: changes reach the disk without anyone waiting, and a
// journal that cannot be written turns itself off and says why.

#include "journalfixture.h"
#include "tmpfsmount.h"

#include "model/journal/recoveryfolder.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// The disk filled up and then got room again: the journal takes up the whole
// lecture afresh, and a crash after that loses nothing written since.
TEST(JournalWriter, AJournalThatFilledTheDiskStartsAgainWholeOnceThereIsRoom)
{
    TmpfsMount disk(1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString folder = disk.filePath(QStringLiteral("recovery"));
    DocFixture lecture;
    LectureJournal journal(lecture.doc, folder);
    stroke(lecture.doc, 0, 10);
    ASSERT_TRUE(journal.waitUntilWritten());

    // Something else takes the rest of the disk.
    ASSERT_TRUE(disk.fill());
    recordSound(lecture.doc, 0, 30, 4);
    stroke(lecture.doc, 0, 20);
    journal.tick();
    ASSERT_TRUE(eventually([&] { return !journal.isOn(); }));
    EXPECT_TRUE(journal.status().contains(QStringLiteral("No space left on device"))) << journal.status().toStdString();

    // Room again; the lecture went on meanwhile.
    ASSERT_TRUE(disk.unfill());
    recordSound(lecture.doc, 0, 20, 5);
    stroke(lecture.doc, 0, 30);
    ASSERT_TRUE(eventually([&] {
        journal.tick();
        return journal.isOn();
    }));
    EXPECT_TRUE(journal.status().isEmpty()) << journal.status().toStdString();
    stroke(lecture.doc, 0, 40);
    journal.tick();
    ASSERT_TRUE(journal.waitUntilWritten());
    // The fresh journal took the failed one's place: one lecture, one journal.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.journal*")}, QDir::Files),
              QStringList{QFileInfo(journal.filePath()).fileName()});
    const auto r = Recovered::fromBytes(readAll(journal.filePath()));
    ASSERT_TRUE(r->ok) << r->error.toStdString();
    expectSameLecture(lecture.doc, r->doc);
}

enum class FolderFault { FileInTheWay, ReadOnlyDisk, ReadOnlyFolder };

struct FolderCase {
    const char* name;
    FolderFault fault;
    const char* reason;  // the system's words, as the status bar shows them
};

class UnwritableFolder : public testing::TestWithParam<FolderCase> {};

// Whatever keeps the journal from its folder, the lecturer is told why.
TEST_P(UnwritableFolder, TurnsTheJournalOffWithTheSystemsReason)
{
    const FolderCase& c = GetParam();
    QTemporaryDir scratch;
    std::unique_ptr<TmpfsMount> disk;
    QString folder;
    if (c.fault == FolderFault::FileInTheWay) {
        // A file where a folder should be: refused also to root.
        QFile file(scratch.filePath(QStringLiteral("recovery")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        folder = file.fileName() + QStringLiteral("/inner");
    } else {
        disk = std::make_unique<TmpfsMount>(1 << 20, c.fault == FolderFault::ReadOnlyDisk);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
        folder = disk->filePath(QStringLiteral("recovery"));
        if (c.fault == FolderFault::ReadOnlyFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
            if (!disk->makeReadOnly())
                GTEST_SKIP() << "remounting the tmpfs read-only was refused: " << std::strerror(errno);
        }
    }
    DocFixture lecture;
    LectureJournal journal(lecture.doc, folder);
    ASSERT_TRUE(eventually([&] { return !journal.isOn(); }));
    EXPECT_TRUE(journal.status().startsWith(QStringLiteral("Recovery off: "))) << journal.status().toStdString();
    EXPECT_TRUE(journal.offReason().contains(QLatin1String(c.reason))) << journal.offReason().toStdString();
}

const FolderCase kFolderCases[] = {
    {"a_file_in_the_way", FolderFault::FileInTheWay, "Not a directory"},
    {"a_read_only_disk", FolderFault::ReadOnlyDisk, "Read-only file system"},
    {"a_read_only_folder", FolderFault::ReadOnlyFolder, "Read-only file system"},
};

INSTANTIATE_TEST_SUITE_P(Faults, UnwritableFolder, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// Journals hold whole lectures: no one but their owner reads them, also
// where an earlier version left the folder open.
TEST(JournalWriter, TheFolderAndItsFilesAreTheOwnersOnly)
{
    QTemporaryDir data;
    const QString opened = data.filePath(QStringLiteral("old/recovery"));
    ASSERT_TRUE(QDir().mkpath(opened));
    ASSERT_EQ(::chmod(QFile::encodeName(opened).constData(), 0755), 0);
    for (const QString& folder : {data.filePath(QStringLiteral("new/recovery")), opened}) {
        SCOPED_TRACE(folder.toStdString());
        DocFixture lecture;
        LectureJournal journal(lecture.doc, folder);
        stroke(lecture.doc, 0, 10);
        journal.tick();
        ASSERT_TRUE(journal.waitUntilWritten());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
        }
    }
}

// A kill right after a save must not offer the saved work as unsaved: the
// old journal is gone by the time the lecture counts as saved.
TEST(JournalWriter, ASaveRetiresItsJournalBeforeTheLectureCountsAsSaved)
{
    JournalFixture f;
    // A minute of sound: the worker still has the last of it when the save comes.
    recordSound(f.doc(), 0, 600, 7);
    stroke(f.doc(), 0, 10);
    f.journal->tick();
    const QString first = f.journal->filePath();
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(first); }));
    bool cleared = false;
    bool firstStillThere = false;
    f.lecture.host.onModified = [&](bool modified) {
        if (modified)
            return;
        cleared = true;
        firstStillThere = QFileInfo::exists(first);
    };
    ASSERT_TRUE(f.doc().onSaveDocument(f.folder.filePath(QStringLiteral("saved.lec")), nullptr));
    f.lecture.host.onModified = nullptr;
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(firstStillThere);
    EXPECT_FALSE(findOrphanJournals(f.folder.path()).contains(first));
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
