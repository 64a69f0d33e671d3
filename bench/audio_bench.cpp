// CPU cost of the sound path: what the device callback does for one chunk in
// each direction, and the store's work at one heartbeat tick while recording.
// The callbacks are called directly on buffers of our own, the way PortAudio's
// thread calls them, so no sound device is needed.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "audio/wavebackend.h"
#include "audio/wavequeue.h"
#include "audio/waverecorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

using namespace mirvane;

namespace {

// An input device that is fed by the benchmark instead of a stream: its
// feed() is exactly the PortAudio input callback's work.
class FedInDevice : public WaveInDevice {
public:
    int open(const WaveFormat&, WaveInCallback cb, void* inst) override
    {
        callback = cb;
        instance = inst;
        return WAVE_OK;
    }
    void prepare(WaveHeader&) override {}
    void addBuffer(WaveHeader& header) override { queue.add(header); }
    int start() override { return WAVE_OK; }
    void reset() override { queue.returnAll(this, callback, instance); }
    void stop() override {}
    void unprepare(WaveHeader&) override {}
    void close() override { callback = nullptr; }

    void feed(const std::int16_t* samples, std::size_t frames)
    {
        queue.capture(reinterpret_cast<const std::byte*>(samples), frames * sizeof(std::int16_t), this,
                      callback, instance);
    }

private:
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    WaveInQueue queue;
};

class FedBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override { return std::make_unique<NullWaveOutDevice>(); }
    std::unique_ptr<WaveInDevice> createInput() override
    {
        auto device = std::make_unique<FedInDevice>();
        input = device.get();
        return device;
    }
    FedInDevice* input = nullptr;
};

std::vector<std::int16_t> noise(std::size_t samples)
{
    std::vector<std::int16_t> v(samples);
    std::uint32_t x = 12345;
    for (auto& s : v) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(x >> 16);
    }
    return v;
}

// The output callback for one chunk: copy out of the front buffer and hand
// back the one the latency has passed. The player's rewrite of that buffer is
// in the loop too; it is one flag and one queue slot.
void BM_OutputCallbackPerChunk(benchmark::State& state)
{
    std::vector<ChunkBuffer> ring(WAVE_BUFFER_COUNT);
    WaveOutQueue queue;
    queue.setLatency(2 * CHUNK_BYTES);
    for (ChunkBuffer& b : ring)
        queue.write(b.header);
    std::vector<std::byte> out(CHUNK_BYTES);
    std::size_t back = 0;
    for (auto _ : state) {
        queue.render(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        WaveHeader& h = ring[back].header;
        if (h.flags.load(std::memory_order_acquire) & WAVEHDR_DONE) {
            queue.write(h);
            back = (back + 1) % ring.size();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * CHUNK_BYTES);
}
BENCHMARK(BM_OutputCallbackPerChunk);

// Keeps a store recording into buffers it has already allocated: every so
// often the board is emptied again, off the clock.
struct Recording {
    explicit Recording(const std::vector<std::int16_t>& chunk) : store(LECTURE_CHUNK_CAPACITY, backend)
    {
        // Nothing is fed while it stops, so no buffer could acknowledge.
        store.waveRecorder().setStopTimeout(std::chrono::milliseconds(0));
        store.setState(AUDIOSTATE_RECORD, 0);
        for (int i = 0; i < CYCLE; ++i) {
            backend.input->feed(chunk.data(), CHUNK_SAMPLES);
            store.serviceBuffers();
        }
        restart();
    }
    ~Recording() { store.setState(AUDIOSTATE_STOP, 0); }
    void restart()
    {
        store.setState(AUDIOSTATE_STOP, 0);
        store.truncate(0);
        store.setState(AUDIOSTATE_RECORD, 0);
    }

    static constexpr int CYCLE = 2000;
    FedBackend backend;
    AudioManager store;
};

// The input path for one chunk: fill the front buffer from the stream, mark
// it done, the recorder's callback, the store's processChunk copy.
void BM_InputCallbackPerChunk(benchmark::State& state)
{
    const std::vector<std::int16_t> chunk = noise(CHUNK_SAMPLES);
    Recording r(chunk);
    int delivered = 0;
    for (auto _ : state) {
        r.backend.input->feed(chunk.data(), CHUNK_SAMPLES);
        // The tick's share, amortised: without it the ring would run dry.
        if (++delivered % 30 == 0)
            r.store.waveRecorder().requeueDone();
        if (r.store.boardChunkCount() >= Recording::CYCLE - 1) {
            state.PauseTiming();
            r.restart();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * CHUNK_BYTES);
}
BENCHMARK(BM_InputCallbackPerChunk);

// One heartbeat tick while recording: the 75 ms of sound that arrived since
// the last tick are fed off the clock, then serviceBuffers allocates the
// buffers ahead and re-queues those handed over. A fresh store now and then
// keeps the allocation as it is in a long recording. Timed by hand around the
// call alone: pausing the benchmark's own timer costs more than the call.
void BM_ServiceBuffersPerTickWhileRecording(benchmark::State& state)
{
    constexpr std::size_t TICK_SAMPLES = 22050 * 75 / 1000;
    const std::vector<std::int16_t> sound = noise(TICK_SAMPLES);
    auto backend = std::make_unique<FedBackend>();
    auto fresh = [&] {
        auto s = std::make_unique<AudioManager>(LECTURE_CHUNK_CAPACITY, *backend);
        s->waveRecorder().setStopTimeout(std::chrono::milliseconds(0));
        s->setState(AUDIOSTATE_RECORD, 0);
        return s;
    };
    auto store = fresh();
    for (auto _ : state) {
        backend->input->feed(sound.data(), sound.size());
        if (store->boardChunkCount() >= 20000) {
            store.reset();
            store = fresh();
        }
        const auto start = std::chrono::steady_clock::now();
        store->serviceBuffers();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    store->setState(AUDIOSTATE_STOP, 0);
}
BENCHMARK(BM_ServiceBuffersPerTickWhileRecording)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
