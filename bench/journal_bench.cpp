// The recovery journal's cost: one recording tick on the interface thread
// with the journal and without it, and rebuilding a two-hour lecture from its
// journal against loading the same lecture from its file.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/lecturejournal.h"
#include "model/scribbledoc.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace mirvane;

namespace {

HeadlessHost g_host;
NullWaveBackend g_backend;

std::unique_ptr<CScribbleDoc> newLecture()
{
    auto doc = std::make_unique<CScribbleDoc>(g_host, g_host, &g_backend);
    doc->onNewDocument();
    return doc;
}

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mirvane-journal-bench-XXXXXX"));
    return dir;
}

// What the heartbeat sees in one tick while recording: a chunk arrived and
// the pen moved.
void recordingTick(CScribbleDoc& doc, const std::vector<std::int16_t>& chunk, int i, LectureJournal* journal)
{
    AudioManager& audio = *doc.audio;
    audio.serviceBuffers();
    audio.processChunk(chunk.data(), audio.boardChunkCount());
    doc.recordPoint(0, EVENTPHASE_DRAG, i % BOARD_WIDTH, i % BOARD_HEIGHT);
    if (journal)
        journal->tick();
}

constexpr int kTicks = 20000;

void tickBench(benchmark::State& state, bool withJournal)
{
    auto doc = newLecture();
    doc->transportState = DOCSTATE_RECORD;
    std::unique_ptr<LectureJournal> journal;
    if (withJournal)
        journal = std::make_unique<LectureJournal>(*doc, workFolder().filePath(QStringLiteral("ticks")));
    const std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 1234);
    int i = 0;
    for (auto _ : state)
        recordingTick(*doc, chunk, i++, journal.get());
    if (journal)
        journal->discard();
}

void BM_RecordingTickWithoutJournal(benchmark::State& state)
{
    tickBench(state, false);
}
BENCHMARK(BM_RecordingTickWithoutJournal)->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

void BM_RecordingTickWithJournal(benchmark::State& state)
{
    tickBench(state, true);
}
BENCHMARK(BM_RecordingTickWithJournal)->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

struct TwoHours {
    QString journal;
    QString lecture;
};

// Two hours recorded into a new lecture with a stroke every second, once as
// the journal a crash would leave and once saved as a lecture file.
const TwoHours& twoHours()
{
    static const TwoHours made = [] {
        TwoHours t;
        auto doc = newLecture();
        doc->transportState = DOCSTATE_RECORD;
        auto journal = std::make_unique<LectureJournal>(*doc, workFolder().filePath(QStringLiteral("two-hours")));
        std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
        for (int c = 0; c < LECTURE_CHUNK_CAPACITY; ++c) {
            for (int s = 0; s < CHUNK_SAMPLES; ++s)
                chunk[static_cast<std::size_t>(s)] = static_cast<std::int16_t>((c * 7 + s * 13) & 0x7fff);
            doc->audio->serviceBuffers();
            doc->audio->processChunk(chunk.data(), c);
            if (c % 10 == 0) {
                doc->recordPoint(0, EVENTPHASE_DOWN, c % 2000, 100);
                doc->recordPoint(0, EVENTPHASE_UP, c % 2000, 200);
                doc->recordPoint(0, EVENTPHASE_NONE, 0, 0, EVENTKIND_ENDMARK);
            }
            journal->tick();
            // As the worker keeps pace with a real recording: never far behind.
            if (c % 1000 == 999 && !journal->waitUntilWritten(60000))
                std::abort();
        }
        doc->transportState = DOCSTATE_STOP;
        if (!journal->waitUntilWritten(60000))
            std::abort();
        t.journal = journal->filePath();
        journal.reset();
        t.lecture = workFolder().filePath(QStringLiteral("two-hours.lec"));
        if (!doc->onSaveDocument(t.lecture, nullptr))
            std::abort();
        return t;
    }();
    return made;
}

void warm(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        while (!f.read(1 << 20).isEmpty()) {
        }
}

// Each a second or so, on a machine that may be busy: bench/run takes the
// median of the repetitions.
void BM_RecoverTwoHourJournal(benchmark::State& state)
{
    const TwoHours& t = twoHours();
    warm(t.journal);
    for (auto _ : state) {
        auto doc = std::make_unique<CScribbleDoc>(g_host, g_host, &g_backend);
        QString error;
        if (!recoverJournal(t.journal, *doc, nullptr, &error))
            state.SkipWithError(error.toLocal8Bit().constData());
        benchmark::DoNotOptimize(doc->audio->getHighestChunk());
    }
}
BENCHMARK(BM_RecoverTwoHourJournal)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadTwoHourLecture(benchmark::State& state)
{
    const TwoHours& t = twoHours();
    warm(t.lecture);
    for (auto _ : state) {
        auto doc = std::make_unique<CScribbleDoc>(g_host, g_host, &g_backend);
        QString error;
        if (!doc->onOpenDocument(t.lecture, &error))
            state.SkipWithError(error.toLocal8Bit().constData());
        benchmark::DoNotOptimize(doc->audio->getHighestChunk());
    }
}
BENCHMARK(BM_LoadTwoHourLecture)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
