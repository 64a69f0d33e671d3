// One heartbeat tick of a board window on a dense board: while playing
// (the frames one tick passes) and while seeking backward from the board's
// end (from the nearest kept picture), and a drop of the head from the end
// on the middle, through CScribbleView itself.

#include "audio/audiomanager.h"
#include "audio/audioconstants.h"
#include "audio/nullwavedevice.h"
#include "bench/denseboard.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "render/imagecanvas.h"
#include "view/commandids.h"
#include "view/scribbleview.h"
#include "view/snapshotimage.h"
#include "view/viewclock.h"
#include "view/viewhost.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

using namespace mirvane;

namespace {

const QSize CLIENT(1000, 750);

// An output device that finishes a buffer only when the benchmark says so:
// one per tick, as a sound card does at 100 ms a buffer and 75 ms a tick.
class CrankedOutput : public WaveOutDevice {
public:
    int open(const WaveFormat&) override { return WAVE_OK; }
    void prepare(WaveHeader&) override {}
    void write(WaveHeader& header) override
    {
        header.flags.store(0, std::memory_order_relaxed);
        queue.push_back(&header);
    }
    void reset() override
    {
        while (!queue.empty())
            finishOne();
    }
    void unprepare(WaveHeader&) override {}
    void close() override {}
    void finishOne()
    {
        if (queue.empty())
            return;
        queue.front()->flags.store(WAVEHDR_DONE, std::memory_order_release);
        queue.pop_front();
    }

private:
    std::deque<WaveHeader*> queue;
};

class CrankedBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override
    {
        auto device = std::make_unique<CrankedOutput>();
        output = device.get();
        return device;
    }
    std::unique_ptr<WaveInDevice> createInput() override { return std::make_unique<NullWaveInDevice>(); }
    CrankedOutput* output = nullptr;
};

class BenchClock : public ViewClock {
public:
    std::int64_t nowMilliseconds() const override { return now; }
    std::int64_t now = 1'000'000;
};

class BenchHost : public ViewHost {
public:
    QSize clientSize() const override { return CLIENT; }
    void moveCursor(int, int) override {}
    QPoint cursorPosition() const override { return {}; }
    void setTitle(const QString&) override {}
    void repaintNow() override {}
    void captureMouse() override {}
    void releaseMouse() override {}
    DialogResult<LineSegmentOptions> lineSegmentDialog(const LineSegmentOptions& o) override { return {true, o}; }
    DialogResult<CircleOptions> circleDialog(const CircleOptions& o) override { return {true, o}; }
    DialogResult<GridOptions> gridDialog(const GridOptions& o) override { return {true, o}; }
    void messageBox(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void setStatusText(const QString& text) override { status = text; }
    void postCloseRequest() override {}
    QString status;
};

// A lecture whose board 0 holds the dense board and its minute of sound, in
// a painted, focused window.
struct DenseWindow {
    DenseWindow() : canvas(CLIENT), view(doc, canvas, host, clock)
    {
        doc.onNewDocument();
        bench::fillDenseBoard(doc.boards[0]);
        std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 1000);
        for (int f = 0; f < bench::DENSE_FRAMES; ++f) {
            doc.audio->serviceBuffers();
            doc.audio->processChunk(chunk.data(), f);
        }
        view.redraw();
        view.focusGained();
    }

    HeadlessHost docHost;
    CrankedBackend backend;
    CScribbleDoc doc{docHost, docHost, &backend};
    BenchClock clock;
    BenchHost host;
    ImageCanvas canvas;
    CScribbleView view;
};

void BM_PlayTick(benchmark::State& state)
{
    DenseWindow w;
    w.view.handleKey(KEY_P);  // at the end: back to frame 0 and play
    for (auto _ : state) {
        w.backend.output->finishOne();
        w.view.tick(HEARTBEAT_TICK_CODE);
        if (w.doc.transportState != DOCSTATE_PLAY) {
            state.PauseTiming();
            w.view.handleKey(KEY_P);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(w.canvas.image().constBits());
}
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMicrosecond);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Fast backward from the board's end, tick after tick, 75 ms of seek clock
// each: every tick starts from the window's nearest kept picture. At frame 0
// the walk begins again at the end, so the ticks cover the whole board.
void BM_BackwardSeekTickAtEnd(benchmark::State& state)
{
    DenseWindow w;
    w.view.handleKey(KEY_B);
    double worst = 0;
    for (auto _ : state) {
        w.clock.now += 75;
        const double before = threadCpuMs();
        w.view.tick(HEARTBEAT_TICK_CODE);
        worst = std::max(worst, threadCpuMs() - before);
        if (w.doc.transportState != DOCSTATE_BACKWARD) {
            state.PauseTiming();
            w.view.handleKey(KEY_TO_END);
            w.view.handleKey(KEY_B);
            state.ResumeTiming();
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["snapshots_peak_MB"] = w.view.renderer().snapshots().peakBytes() / 1048576.0;
    state.counters["snapshots"] = w.view.renderer().snapshots().count();
    benchmark::DoNotOptimize(w.canvas.image().constBits());
}
BENCHMARK(BM_BackwardSeekTickAtEnd)->Unit(benchmark::kMillisecond);

// The head dropped on the middle of the board from its end, as the position
// bar does.
void BM_SeekEndToMiddle(benchmark::State& state)
{
    DenseWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.view.handleKey(KEY_TO_END);
        state.ResumeTiming();
        w.view.moveTo(bench::DENSE_FRAMES / 2);
    }
    state.counters["snapshots_peak_MB"] = w.view.renderer().snapshots().peakBytes() / 1048576.0;
    benchmark::DoNotOptimize(w.canvas.image().constBits());
}
BENCHMARK(BM_SeekEndToMiddle)->Unit(benchmark::kMillisecond);

// What the same tick cost when every backward move replayed the board from
// white: the window keeps no pictures.
void BM_BackwardSeekTickWithoutPictures(benchmark::State& state)
{
    DenseWindow w;
    w.view.renderer().snapshots().setBudget(0);
    w.view.handleKey(KEY_B);
    for (auto _ : state) {
        w.clock.now += 75;
        w.doc.seekClock = movedBack(seekClockAt(w.clock.now), 75);
        w.view.tick(HEARTBEAT_TICK_CODE);
    }
    benchmark::DoNotOptimize(w.canvas.image().constBits());
}
BENCHMARK(BM_BackwardSeekTickWithoutPictures)->Unit(benchmark::kMillisecond);

// A full repaint at the end, as after a resize, keeping pictures on the way.
void BM_RedrawAtEnd(benchmark::State& state)
{
    DenseWindow w;
    for (auto _ : state)
        w.view.redraw();
    benchmark::DoNotOptimize(w.canvas.image().constBits());
}
BENCHMARK(BM_RedrawAtEnd)->Unit(benchmark::kMillisecond);

// Packing and unpacking one picture of the dense board's window.
void BM_PackPicture(benchmark::State& state)
{
    DenseWindow w;
    const QImage image = w.canvas.image().copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(SnapshotImage::pack(image).bytes());
}
BENCHMARK(BM_PackPicture)->Unit(benchmark::kMicrosecond);

void BM_UnpackPicture(benchmark::State& state)
{
    DenseWindow w;
    QImage image = w.canvas.image().copy();
    const SnapshotImage packed = SnapshotImage::pack(image);
    for (auto _ : state) {
        packed.unpack(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_UnpackPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
