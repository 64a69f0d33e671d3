// Exporting an hour of lecture as a movie and as a web page, next to encoding
// the same samples with LAME alone and with one LAME per job at once, so
// bench/run can hold the exports to their budget; and the six-board hour
// with 1, 2, 4 and 8 jobs and the default, each next to as many LAMEs.
//
//   export_bench --rss     exports once and prints the lecture's and the peak resident memory
//   export_bench [benchmark flags]
//   MIRVANE_BENCH_SCALING=1 export_bench [benchmark flags]   the runs with N jobs

#include "audio/audiomanager.h"
#include "export/animation.h"
#include "export/exportdriver.h"
#include "export/startexport.h"
#include "export/usablecores.h"
#include "model/scribbledoc.h"

#include "bench/benchsupport.h"
#include "bench/exportrun.h"
#include "bench/hourlecture.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace mirvane;

namespace {

using bench::HOUR_FRAMES;
using bench::hourLecture;

CScribbleDoc& lecture()
{
    static std::unique_ptr<CScribbleDoc> doc = hourLecture(1);
    return *doc;
}

CScribbleDoc& sixBoards()
{
    static std::unique_ptr<CScribbleDoc> doc = hourLecture(6);
    return *doc;
}

// Threads for the sound, as bench/run gives them (the machine's share it measures on).
int benchJobs()
{
    const char* jobs = std::getenv("MIRVANE_BENCH_JOBS");
    return jobs ? std::atoi(jobs) : 4;
}

void exportOnce(CScribbleDoc& doc, const QString& path)
{
    QString error;
    if (!startExport(doc, path, EXPORT_SWF, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        std::exit(2);
    }
    while (animation::_anim_active)
        exportStep(doc);
    error = takeExportError();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        std::exit(2);
    }
}

void BM_ExportHour(benchmark::State& state)
{
    CScribbleDoc& doc = lecture();
    QTemporaryDir dir;
    animation::_anim_jobs = benchJobs();
    for (auto _ : state)
        exportOnce(doc, dir.filePath(QStringLiteral("hour.swf")));
}
BENCHMARK(BM_ExportHour)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportHourSixBoards(benchmark::State& state)
{
    CScribbleDoc& doc = sixBoards();
    QTemporaryDir dir;
    animation::_anim_jobs = benchJobs();
    for (auto _ : state)
        exportOnce(doc, dir.filePath(QStringLiteral("hour.swf")));
}
BENCHMARK(BM_ExportHourSixBoards)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WebPageHour(benchmark::State& state)
{
    CScribbleDoc& doc = lecture();
    QTemporaryDir dir;
    ExportOptions options;
    options.jobs = benchJobs();
    for (auto _ : state)
        bench::runExport(doc, dir.filePath(QStringLiteral("hour.html")), ExportFormat::WebPage, options);
}
BENCHMARK(BM_WebPageHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// LAME with the movie's settings.
lame_global_flags* movieLame()
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, 22050);
    lame_set_brate(lame, 32);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_disable_reservoir(lame, 1);
    lame_init_params(lame);
    return lame;
}

// Frames [from, to) of the hour through one LAME, into one buffer per frame.
std::size_t encodeFrames(const std::vector<const std::int16_t*>& chunks, std::size_t from, std::size_t to)
{
    std::vector<unsigned char> out(10000);
    lame_global_flags* lame = movieLame();
    std::size_t total = 0;
    for (std::size_t f = from; f < to; ++f)
        total += static_cast<std::size_t>(
            lame_encode_buffer(lame, chunks[f], chunks[f], CHUNK_SAMPLES, out.data(), static_cast<int>(out.size())));
    lame_close(lame);
    return total;
}

// The hour's chunks and the 0.1 s of silence after them.
std::vector<const std::int16_t*> hourChunks()
{
    AudioManager& audio = *lecture().audio;
    audio.selectBoard(0);
    std::vector<const std::int16_t*> chunks;
    for (int f = 0; f <= HOUR_FRAMES; ++f)
        chunks.push_back(audio.getChunk(f));
    return chunks;
}

// The same samples through LAME alone.
void BM_LameAlone(benchmark::State& state)
{
    const std::vector<const std::int16_t*> chunks = hourChunks();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeFrames(chunks, 0, chunks.size()));
}
BENCHMARK(BM_LameAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same samples through N LAMEs at once, each on its own thread with its
// own N-th of them: the floor of an export with N jobs on the cores this run
// is given.
void BM_LameAtOnce(benchmark::State& state)
{
    const std::vector<const std::int16_t*> chunks = hourChunks();
    const auto n = static_cast<std::size_t>(state.range(0));
    if (static_cast<int>(n) > usableCores()) {
        state.SkipWithError("more LAMEs than cores");
        return;
    }
    for (auto _ : state) {
        std::atomic<std::size_t> total{0};
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < n; ++k)
            threads.emplace_back([&, k] {
                total += encodeFrames(chunks, chunks.size() * k / n, chunks.size() * (k + 1) / n);
            });
        for (std::thread& t : threads)
            t.join();
        benchmark::DoNotOptimize(total.load());
    }
}

// The six-board hour with N jobs, 0 for the default: how the export scales
// with the cores it is given.
void BM_SixBoardsWithJobs(benchmark::State& state)
{
    const int jobs = static_cast<int>(state.range(0));
    if (jobs > usableCores()) {
        state.SkipWithError("more jobs than cores");
        return;
    }
    CScribbleDoc& doc = sixBoards();
    QTemporaryDir dir;
    animation::_anim_jobs = jobs;
    for (auto _ : state)
        exportOnce(doc, dir.filePath(QStringLiteral("hour.swf")));
}

// The scaling run (MIRVANE_BENCH_SCALING set) takes 1, 2, 4 and 8 jobs and the
// default; any other run only the LAMEs of its jobs, for the web page's floor.
void registerScaling()
{
    const bool scaling = std::getenv("MIRVANE_BENCH_SCALING") != nullptr;
    auto* lame = benchmark::RegisterBenchmark("BM_LameAtOnce", BM_LameAtOnce);
    lame->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    if (!scaling) {
        lame->Arg(std::max(1, benchJobs()));
        return;
    }
    std::vector<int> counts{1, 2, 4, 8};
    if (std::find(counts.begin(), counts.end(), usableCores()) == counts.end())
        counts.push_back(usableCores());
    for (const int n : counts)
        lame->Arg(n);
    auto* exports = benchmark::RegisterBenchmark("BM_SixBoardsWithJobs", BM_SixBoardsWithJobs);
    exports->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    for (const int n : {0, 1, 2, 4, 8})
        exports->Arg(n);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--rss") == 0) {
        CScribbleDoc& doc = lecture();
        animation::_anim_jobs = benchJobs();
        const long lectureKb = bench::peakResidentKb();
        QTemporaryDir dir;
        exportOnce(doc, dir.filePath(QStringLiteral("hour.swf")));
        std::printf("%ld %ld\n", lectureKb, bench::peakResidentKb());
        return 0;
    }
    registerScaling();
    return bench::runBenchmarks(argc, argv);
}
