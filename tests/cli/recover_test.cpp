// mirvane-cli recover on a journal that a lecture left behind.

#include "audio/audiomanager.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/lecturejournal.h"
#include "model/scribbledoc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/audio/device/soundserver.h"

#include "tests/cli/clirun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

using test::CliRun;
using test::cli;

// Two boards, sound on the first, three strokes; the journal as a crash leaves it.
QString leaveJournal(const QString& folder)
{
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.title = QStringLiteral("Lecture1");
    auto journal = std::make_unique<LectureJournal>(doc, folder);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 1000);
    for (int i = 0; i < 41; ++i) {
        doc.audio->serviceBuffers();
        doc.audio->processChunk(chunk.data(), doc.audio->boardChunkCount());
    }
    doc.boardPosition[0] = doc.audio->boardChunkCount();
    for (int s = 0; s < 3; ++s) {
        doc.recordPoint(0, EVENTPHASE_DOWN, 10 * s, 10);
        doc.recordPoint(0, EVENTPHASE_UP, 10 * s, 10);
        doc.recordPoint(0, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
    }
    doc.insertBoard(0);
    journal->tick();
    EXPECT_TRUE(journal->waitUntilWritten());
    return journal->filePath();
}

TEST(CliRecover, RebuildsTheLectureSavesItAndSaysWhatCameBack)
{
    QTemporaryDir dir;
    const QString journal = leaveJournal(dir.path());
    const QString out = dir.filePath("back.lec");
    const CliRun r = cli({"recover", journal, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("recovered 'Lecture1': 2 boards, 41 frames of sound, 3 drawing actions\n"));
    const CliRun info = cli({"info", out});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith(R"({"boardCount":2,"chunks":41,"boards":[{"index":0,"events":9,"frames":41)"))
        << info.out.toStdString();
}

// A pipe where the lecture file was: recover says so and goes on with the
// journal's own work, without waiting for a writer.
TEST(CliRecover, APipeForTheLectureFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("talk.lec");
    QString journalPath;
    {
        HeadlessHost host;
        CScribbleDoc doc(host, host);
        doc.onNewDocument();
        ASSERT_TRUE(doc.onSaveDocument(base, nullptr));
        LectureJournal journal(doc, dir.path());
        doc.recordPoint(0, EVENTPHASE_DOWN, 10, 10);
        doc.recordPoint(0, EVENTPHASE_UP, 10, 10);
        doc.recordPoint(0, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
        journal.tick();
        ASSERT_TRUE(journal.waitUntilWritten());
        journalPath = journal.filePath();
    }
    ASSERT_TRUE(QFile::remove(base));
    ASSERT_EQ(::mkfifo(QFile::encodeName(base).constData(), 0600), 0);
    // A bound against a hang, not a measure of speed.
    const CliRun r = cli({"recover", journalPath, dir.filePath("back.lec")}, QProcessEnvironment::systemEnvironment(),
                         10000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no longer a plain file")) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("recovered 'talk.lec': 1 board, 0 frames of sound, 1 drawing action\n"));
}

TEST(CliRecover, UnreadableInputExitsWithTwoAndAMessage)
{
    QTemporaryDir dir;
    const QString notJournal = dir.filePath("x.journal");
    QFile f(notJournal);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello, this is no journal");
    f.close();
    for (const QString& input : {notJournal, dir.filePath("missing.journal")}) {
        const CliRun r = cli({"recover", input, dir.filePath("out.lec")});
        EXPECT_EQ(r.exitCode, 2) << input.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("out.lec")));
    }
    EXPECT_EQ(cli({"recover", notJournal}).exitCode, 1);
}

// The simulated microphone (or the backend named), and a data folder of the test's own.
QProcessEnvironment recordingEnvironment(const QString& dataHome, const char* backend = "simulated")
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIRVANE_AUDIO", backend);
    env.insert("XDG_DATA_HOME", dataHome);
    return env;
}

// Where the program looks for journals under that data folder.
QString recoveryFolderUnder(const QString& dataHome)
{
    return dataHome + QStringLiteral("/Mirvane/Mirvane/recovery");
}

int chunksOf(const QString& lecture)
{
    const CliRun info = cli({"info", lecture});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\"chunks\":(\\d+)")).match(QString::fromUtf8(info.out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct KilledRecordingCase {
    const char* name;
    const char* backend;
    bool soundServer;  // a private server whose microphone is fed in real time
};

void PrintTo(const KilledRecordingCase& c, std::ostream* os)
{
    *os << c.name;
}

class KilledRecordingTest : public testing::TestWithParam<KilledRecordingCase> {};

// A recording killed outright leaves its journal where the program looks,
// and recover gives back all of it but the last second.
TEST_P(KilledRecordingTest, ComesBackUpToItsLastSecond)
{
    QTemporaryDir dir;
    test::SoundServer server;
    if (GetParam().soundServer) {
        if (!test::SoundServer::available())
            GTEST_SKIP() << "no pulseaudio on this machine";
        // Also points this process's environment, and so the child's, at it.
        ASSERT_TRUE(server.start()) << server.why();
    }
    const QString data = dir.filePath("data");
    const QString folder = recoveryFolderUnder(data);
    QProcess rec;
    rec.setProcessEnvironment(recordingEnvironment(data, GetParam().backend));
    rec.start(QStringLiteral(MIRVANE_CLI), {"record", dir.filePath("never.lec"), "--seconds", "10"});
    ASSERT_TRUE(rec.waitForStarted(10000));
    // The clock starts once the journal holds a chunk: the recording had
    // begun by then, so it ran at least as long as the clock says.
    QElapsedTimer clock;
    QElapsedTimer bound;
    bound.start();
    auto journalHoldsSound = [&] {
        for (const QFileInfo& f : QDir(folder).entryInfoList({"*.journal"}, QDir::Files))
            if (f.size() >= CHUNK_BYTES)
                return true;
        return false;
    };
    while (!journalHoldsSound() && bound.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(journalHoldsSound()) << rec.readAllStandardError().toStdString();
    clock.start();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const qint64 elapsed = clock.elapsed();
    rec.kill();
    ASSERT_TRUE(rec.waitForFinished(10000));
    EXPECT_EQ(rec.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(dir.filePath("never.lec")));

    const QStringList orphans = findOrphanJournals(folder);
    ASSERT_EQ(orphans.size(), 1);
    const QString out = dir.filePath("back.lec");
    const CliRun r = cli({"recover", orphans.front(), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("recovered 'never.lec': 1 board, ")) << r.out.toStdString();
    const int chunks = chunksOf(out);
    EXPECT_GE(chunks, static_cast<int>((elapsed - 1000) / 100)) << elapsed << " ms";
}

INSTANTIATE_TEST_SUITE_P(Microphones, KilledRecordingTest,
                         testing::Values(KilledRecordingCase{"Simulated", "simulated", false},
                                         KilledRecordingCase{"SoundServer", "pulse", true}),
                         [](const testing::TestParamInfo<KilledRecordingCase>& info) { return info.param.name; });

TEST(CliRecord, ASavedRecordingLeavesNoJournal)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const CliRun rec = cli({"record", dir.filePath("r.lec"), "--seconds", "1"}, recordingEnvironment(data));
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    EXPECT_TRUE(rec.err.isEmpty()) << rec.err.toStdString();
    EXPECT_TRUE(QDir(recoveryFolderUnder(data)).entryList({"*.journal*"}, QDir::Files).isEmpty());
}

// No place for the journal: said once, and the recording is made and saved all the same.
TEST(CliRecord, WithoutARecoveryFolderTheRecordingGoesOnAndSaysSoOnce)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath("data");
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString out = dir.filePath("r.lec");
    const CliRun rec = cli({"record", out, "--seconds", "1"}, recordingEnvironment(notAFolder));
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    EXPECT_EQ(rec.err.count("Recovery off: "), 1) << rec.err.toStdString();
    EXPECT_TRUE(rec.err.contains("the recording goes on")) << rec.err.toStdString();
    EXPECT_GT(chunksOf(out), 5);
}

// A save that fails keeps the recording in its journal and says where.
TEST(CliRecord, AFailedSaveKeepsTheJournalAndSaysWhere)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QString folderToGo = dir.filePath("going");
    ASSERT_TRUE(QDir().mkpath(folderToGo));
    QProcess rec;
    rec.setProcessEnvironment(recordingEnvironment(data));
    rec.start(QStringLiteral(MIRVANE_CLI), {"record", folderToGo + "/r.lec", "--seconds", "2"});
    ASSERT_TRUE(rec.waitForStarted(10000));
    // The output's folder goes while the recording runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(QDir(folderToGo).removeRecursively());
    ASSERT_TRUE(rec.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(rec.readAllStandardError());
    EXPECT_EQ(rec.exitCode(), 2) << err.toStdString();
    const QStringList orphans = findOrphanJournals(recoveryFolderUnder(data));
    ASSERT_EQ(orphans.size(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("The recording is kept in ") + orphans.front())) << err.toStdString();
    const CliRun r = cli({"recover", orphans.front(), dir.filePath("back.lec")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GE(chunksOf(dir.filePath("back.lec")), 15);
}

}  // namespace
}  // namespace mirvane
