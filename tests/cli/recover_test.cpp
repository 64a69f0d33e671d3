// mirvane-cli recover on a journal that a lecture left behind.

#include "audio/audiomanager.h"
#include "model/headlesshost.h"
#include "model/journal/lecturejournal.h"
#include "model/scribbledoc.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirvane {
namespace {

struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(MIRVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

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

}  // namespace
}  // namespace mirvane
