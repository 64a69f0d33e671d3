// Exporting ten minutes of a dense board as MP4 and as WebM, for bench/run to
// hold against the ffmpeg tool encoding as many frames of a still picture
// with the same settings; and the peak memory of an hour exported as a video.
//
//   video_bench --rss mp4|webm   exports the hour once and prints the lecture's and the peak resident memory
//   MIRVANE_BENCH_DENSE_MP4=FILE   the MP4 benchmark leaves its file there, for its frames
//   video_bench [benchmark flags]

#include "export/startexport.h"

#include "bench/benchsupport.h"
#include "bench/exportrun.h"
#include "bench/hourlecture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace mirvane;

namespace {

constexpr int DENSE_MINUTES = 10;

// Worker threads, as bench/run gives them (the cores it pins the run to).
int benchJobs()
{
    const char* jobs = std::getenv("MIRVANE_BENCH_JOBS");
    return jobs ? std::atoi(jobs) : 0;
}

void exportVideo(CScribbleDoc& doc, const QString& path, ExportFormat format)
{
    ExportOptions options;
    options.jobs = benchJobs();
    bench::runExport(doc, path, format, options);
}

CScribbleDoc& dense()
{
    static std::unique_ptr<CScribbleDoc> doc = bench::denseLecture(DENSE_MINUTES);
    return *doc;
}

void BM_Mp4DenseTenMinutes(benchmark::State& state)
{
    CScribbleDoc& doc = dense();
    QTemporaryDir dir;
    const char* keep = std::getenv("MIRVANE_BENCH_DENSE_MP4");
    const QString path = keep ? QString::fromLocal8Bit(keep) : dir.filePath(QStringLiteral("dense.mp4"));
    for (auto _ : state)
        exportVideo(doc, path, ExportFormat::Mp4);
}
BENCHMARK(BM_Mp4DenseTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WebMDenseTenMinutes(benchmark::State& state)
{
    CScribbleDoc& doc = dense();
    QTemporaryDir dir;
    for (auto _ : state)
        exportVideo(doc, dir.filePath(QStringLiteral("dense.webm")), ExportFormat::WebM);
}
BENCHMARK(BM_WebMDenseTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
        const ExportFormat format = std::strcmp(argv[2], "webm") == 0 ? ExportFormat::WebM : ExportFormat::Mp4;
        std::unique_ptr<CScribbleDoc> doc = bench::hourLecture(1);
        const long lectureKb = bench::peakResidentKb();
        QTemporaryDir dir;
        exportVideo(*doc, dir.filePath(QStringLiteral("hour.video")), format);
        std::printf("%ld %ld\n", lectureKb, bench::peakResidentKb());
        return 0;
    }
    return bench::runBenchmarks(argc, argv);
}
