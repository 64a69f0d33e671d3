// Loading, saving and switching boards on a two-hour lecture, each next to the
// plainest code that does the same memory work, so bench/run can print ratios.
//
//   lecture_io_bench --make FILE   writes a lecture with 72000 chunks of sound
//   lecture_io_bench --rss FILE    loads it and prints the peak resident memory
//   lecture_io_bench [benchmark flags]   with MIRVANE_BENCH_LECTURE=FILE

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace mirvane;

namespace {

HeadlessHost g_host;
NullWaveBackend g_backend;

const char* lecturePath()
{
    const char* path = std::getenv("MIRVANE_BENCH_LECTURE");
    if (!path) {
        std::fputs("set MIRVANE_BENCH_LECTURE to a lecture made with --make\n", stderr);
        std::exit(1);
    }
    return path;
}

// Board 0 holds the first two hours but one chunk, board 1 the last chunk:
// a file as written while board 1 was selected.
int makeLecture(const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    auto i32 = [f](std::int32_t v) { std::fwrite(&v, 4, 1, f); };
    i32(8052000);
    i32(256);
    i32(2);
    i32(0);
    i32(0);
    i32(-LECTURE_CHUNK_CAPACITY);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int c = 0; c < LECTURE_CHUNK_CAPACITY; ++c) {
        for (int i = 0; i < CHUNK_SAMPLES; ++i)
            chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((c * 7 + i * 13) & 0x7fff);
        std::fwrite(chunk.data(), 2, chunk.size(), f);
    }
    for (int c = 0; c < LECTURE_CHUNK_CAPACITY; ++c) {
        const std::int16_t tag = c < LECTURE_CHUNK_CAPACITY - 1 ? 0 : 1;
        std::fwrite(&tag, 2, 1, f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

std::unique_ptr<CScribbleDoc> load(const char* path)
{
    auto doc = std::make_unique<CScribbleDoc>(g_host, g_host, &g_backend);
    QString error;
    if (!doc->onOpenDocument(QString::fromLocal8Bit(path), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        std::exit(2);
    }
    return doc;
}

void BM_LoadLecture(benchmark::State& state)
{
    const char* path = lecturePath();
    for (auto _ : state) {
        auto doc = load(path);
        benchmark::DoNotOptimize(doc->audio->getHighestChunk());
    }
}
// Loads and the reader below run a second or so each and the machine may be
// busy: bench/run takes the median of their repetitions.
BENCHMARK(BM_LoadLecture)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor of this memory layout: one fresh buffer per chunk, read with stdio.
void BM_PlainCReader(benchmark::State& state)
{
    const char* path = lecturePath();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path, "rb");
        std::int32_t header[6];
        if (std::fread(header, 4, 6, f) != 6)
            std::abort();
        const int n = -header[5];
        std::vector<void*> buffers(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            buffers[static_cast<std::size_t>(i)] = std::malloc(CHUNK_BYTES);
            if (std::fread(buffers[static_cast<std::size_t>(i)], 1, CHUNK_BYTES, f) != CHUNK_BYTES)
                std::abort();
        }
        std::vector<std::int16_t> tags(static_cast<std::size_t>(n));
        if (std::fread(tags.data(), 2, tags.size(), f) != tags.size())
            std::abort();
        std::fclose(f);
        benchmark::DoNotOptimize(buffers.data());
        for (void* p : buffers)
            std::free(p);
    }
}
BENCHMARK(BM_PlainCReader)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveLecture(benchmark::State& state)
{
    auto doc = load(lecturePath());
    const QString out = QString::fromLocal8Bit(lecturePath()) + QStringLiteral(".saved");
    for (auto _ : state) {
        QString error;
        if (!doc->onSaveDocument(out, &error))
            state.SkipWithError(error.toLocal8Bit().constData());
    }
}
BENCHMARK(BM_SaveLecture)->Unit(benchmark::kMillisecond)->Iterations(5);

// The worst switch: the board at the front holds all but one chunk, so every
// pointer moves. Only that call is timed; the switch back is not.
void BM_SelectBoardAtFront(benchmark::State& state)
{
    AudioManager audio(LECTURE_CHUNK_CAPACITY, g_backend);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 1);
    audio.selectBoard(0);
    for (int i = 0; i < LECTURE_CHUNK_CAPACITY - 1; ++i) {
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), i);
    }
    audio.selectBoard(1);
    audio.serviceBuffers();
    audio.processChunk(chunk.data(), 0);
    for (auto _ : state) {
        audio.selectBoard(1);
        const auto start = std::chrono::steady_clock::now();
        audio.selectBoard(0);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_SelectBoardAtFront)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MemmovePointerArray(benchmark::State& state)
{
    std::vector<std::int16_t*> pointers(LECTURE_CHUNK_CAPACITY + 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memmove(pointers.data(), pointers.data() + 1, LECTURE_CHUNK_CAPACITY * sizeof(std::int16_t*));
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pointers.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_MemmovePointerArray)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0)
        return makeLecture(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
        auto doc = load(argv[2]);
        std::printf("%ld\n", bench::peakResidentKb());
        return 0;
    }
    return bench::runBenchmarks(argc, argv);
}
