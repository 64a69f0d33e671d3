// The player and recorder against a scripted device, and the store switching
// between them. The fake input device fills buffers on its own thread, as a
// real one does, so the handoff to the store runs under the thread sanitiser.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "audio/sampleprocessor.h"
#include "audio/sampleprovider.h"
#include "audio/wavebackend.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

class FakeBackend;

class FakeOut : public WaveOutDevice {
public:
    explicit FakeOut(FakeBackend& b) : backend(b) {}
    ~FakeOut() override;
    int open(const WaveFormat& format) override;
    void prepare(WaveHeader&) override {}
    void write(WaveHeader& h) override
    {
        h.flags.fetch_and(~WAVEHDR_DONE);
        queue.push_back(&h);
        written.push_back(&h);
        std::vector<std::int16_t> copy(h.bufferLength / 2);
        std::memcpy(copy.data(), h.data, h.bufferLength);
        sent.push_back(std::move(copy));
    }
    void reset() override;
    void unprepare(WaveHeader&) override;
    void close() override;

    // The device finishes the k oldest queued buffers.
    void complete(int k)
    {
        for (; k > 0 && !queue.empty(); --k) {
            queue.front()->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
            queue.pop_front();
        }
    }
    // Position of a header in the ring, known from the priming writes.
    int ringIndex(const WaveHeader* h) const
    {
        for (int i = 0; i < WAVE_BUFFER_COUNT; ++i)
            if (written[i] == h)
                return i;
        return -1;
    }

    std::deque<WaveHeader*> queue;
    std::vector<WaveHeader*> written;  // write order, which is play order
    std::vector<std::vector<std::int16_t>> sent;  // each buffer's samples when written

private:
    FakeBackend& backend;
};

class FakeIn : public WaveInDevice {
public:
    explicit FakeIn(FakeBackend& b) : backend(b) {}
    ~FakeIn() override;
    int open(const WaveFormat& format, WaveInCallback cb, void* inst) override;
    void prepare(WaveHeader&) override {}
    void addBuffer(WaveHeader& h) override
    {
        std::lock_guard lock(mutex);
        h.bytesRecorded.store(0);
        h.flags.fetch_and(~WAVEHDR_DONE);
        queue.push_back(&h);
        added.push_back(&h);
        wake.notify_all();
    }
    int start() override;
    void reset() override;
    void stop() override;
    void unprepare(WaveHeader&) override;
    void close() override;

    // Starts the device thread: once `when` holds it fills `count` queued
    // buffers in order, waiting for the interface thread to queue more when
    // the ring is empty. Sample values count up from 100, one per chunk.
    void fillOnDeviceThread(int count, std::function<bool()> when = [] { return true; })
    {
        finish();
        running = true;
        worker = std::thread([this, count, when = std::move(when)] {
            while (running && !when())
                std::this_thread::yield();
            for (int k = 0; k < count; ++k)
                if (!fillNext())
                    return;
        });
    }
    void finish()
    {
        if (worker.joinable())
            worker.join();
    }
    // From now on the device thread fills at most n more buffers until the
    // next call. A real device fills about one buffer per tick; a fake
    // running free could outrun the spare buffers the store keeps.
    void setFillAllowance(int n)
    {
        std::lock_guard lock(mutex);
        allowance = n;
        wake.notify_all();
    }

    std::atomic<int> filled{0};
    std::vector<WaveHeader*> added;  // add order; read by the test thread only

private:
    bool fillNext();
    void halt()
    {
        {
            std::lock_guard lock(mutex);
            running = false;
            wake.notify_all();
        }
        finish();
    }

    FakeBackend& backend;
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WaveHeader*> queue;
    std::thread worker;
    std::atomic<bool> running{false};
    int allowance = -1;  // unlimited
    std::int16_t nextValue = 100;
};

class FakeBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override
    {
        auto d = std::make_unique<FakeOut>(*this);
        out = d.get();
        return d;
    }
    std::unique_ptr<WaveInDevice> createInput() override
    {
        auto d = std::make_unique<FakeIn>(*this);
        in = d.get();
        return d;
    }

    void log(std::string call)
    {
        std::lock_guard lock(logMutex);
        calls.push_back(std::move(call));
    }
    Calls takeCalls()
    {
        std::lock_guard lock(logMutex);
        return std::exchange(calls, {});
    }
    static int nextResult(std::deque<int>& script)
    {
        if (script.empty())
            return WAVE_OK;
        const int r = script.front();
        script.pop_front();
        return r;
    }

    // One result per open attempt; WAVE_OK once the script runs out.
    std::deque<int> outOpenResults;
    std::deque<int> inOpenResults;
    int inStartResult = WAVE_OK;
    // A device that hands back full buffers on reset, which must still be dropped.
    bool resetReturnsFullBuffers = false;
    std::vector<WaveFormat> formats;
    int unprepared = 0;  // headers unprepared, both directions
    FakeOut* out = nullptr;  // the device now in use, or null
    FakeIn* in = nullptr;

private:
    std::mutex logMutex;
    Calls calls;
};

FakeOut::~FakeOut()
{
    if (backend.out == this)
        backend.out = nullptr;
}

int FakeOut::open(const WaveFormat& format)
{
    backend.log("out.open");
    backend.formats.push_back(format);
    return FakeBackend::nextResult(backend.outOpenResults);
}

void FakeOut::reset()
{
    backend.log("out.reset");
    for (WaveHeader* h : queue)
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    queue.clear();
}

void FakeOut::unprepare(WaveHeader&)
{
    ++backend.unprepared;
}

void FakeOut::close()
{
    backend.log("out.close");
}

FakeIn::~FakeIn()
{
    halt();
    if (backend.in == this)
        backend.in = nullptr;
}

int FakeIn::open(const WaveFormat& format, WaveInCallback cb, void* inst)
{
    backend.log("in.open");
    backend.formats.push_back(format);
    callback = cb;
    instance = inst;
    return FakeBackend::nextResult(backend.inOpenResults);
}

int FakeIn::start()
{
    backend.log("in.start");
    return backend.inStartResult;
}

void FakeIn::reset()
{
    backend.log("in.reset");
    halt();
    std::deque<WaveHeader*> returned;
    {
        std::lock_guard lock(mutex);
        returned.swap(queue);
    }
    for (WaveHeader* h : returned) {
        h->bytesRecorded.store(backend.resetReturnsFullBuffers ? h->bufferLength : 0);
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        callback(this, WAVE_MSG_DATA, instance, h, 0);
    }
}

void FakeIn::unprepare(WaveHeader&)
{
    ++backend.unprepared;
}

void FakeIn::stop()
{
    backend.log("in.stop");
}

// Like a real device, closing waits for its thread, so no callback outlives it.
void FakeIn::close()
{
    backend.log("in.close");
    halt();
}

bool FakeIn::fillNext()
{
    WaveHeader* h;
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !running || (!queue.empty() && allowance != 0); });
        if (!running)
            return false;
        h = queue.front();
        queue.pop_front();
        if (allowance > 0)
            --allowance;
    }
    std::vector<std::int16_t> samples(h->bufferLength / 2, nextValue++);
    std::memcpy(h->data, samples.data(), h->bufferLength);
    h->bytesRecorded.store(h->bufferLength, std::memory_order_relaxed);
    h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    backend.log("in.filled");
    callback(this, WAVE_MSG_DATA, instance, h, 0);
    filled.fetch_add(1, std::memory_order_release);
    return true;
}

// Hands out chunk i as 2205 samples of i + 1000, and remembers what was asked.
class CountingProvider : public SampleProvider {
public:
    const std::int16_t* getChunk(int index) override
    {
        requested.push_back(index);
        chunk.fill(static_cast<std::int16_t>(index + 1000));
        return chunk.data();
    }
    std::vector<int> requested;

private:
    std::array<std::int16_t, CHUNK_SAMPLES> chunk{};
};

class CountingProcessor : public SampleProcessor {
public:
    void processChunk(const std::int16_t*, int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

std::vector<int> counting(int from, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

std::vector<std::int16_t> chunkOfValue(std::int16_t v)
{
    return std::vector<std::int16_t>(CHUNK_SAMPLES, v);
}

// ---------------------------------------------------------------------------
// Opening

struct OpenCase {
    const char* name;
    std::vector<int> results;
    int expected;
    int attempts;
    int pauses;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenRetryTest : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenRetryTest, RetriesOnlyTheRetryableCodes)
{
    const OpenCase& c = GetParam();
    const std::vector<int> pauses(static_cast<std::size_t>(c.pauses), WAVE_OPEN_RETRY_MS);
    for (const char* direction : {"out", "in"}) {
        SCOPED_TRACE(direction);
        FakeBackend backend;
        backend.outOpenResults.assign(c.results.begin(), c.results.end());
        backend.inOpenResults.assign(c.results.begin(), c.results.end());
        CountingProvider provider;
        CountingProcessor processor;
        WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
        WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
        recorder.setStopTimeout(0ms);
        std::vector<int> slept;
        player.setSleep([&](int ms) { slept.push_back(ms); });
        recorder.setSleep([&](int ms) { slept.push_back(ms); });

        const bool out = std::string(direction) == "out";
        const int result = out ? player.start(9) : recorder.start(9);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(slept, pauses);
        const Calls calls = backend.takeCalls();
        const std::string open = out ? "out.open" : "in.open";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), open), c.attempts);
        EXPECT_EQ(out ? player.isActive() : recorder.isActive(), result == WAVE_OK);
        EXPECT_EQ(out ? player.getNextChunk() : recorder.getNextChunk(),
                  out && result == WAVE_OK ? 9 + WAVE_BUFFER_COUNT : 9);
        if (result != WAVE_OK) {
            EXPECT_TRUE(provider.requested.empty());
            EXPECT_EQ(calls, Calls(static_cast<std::size_t>(c.attempts), open));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, OpenRetryTest,
    testing::Values(
        OpenCase{"AtOnce", {WAVE_OK}, WAVE_OK, 1, 0},
        OpenCase{"OnTheThirdAttempt", {WAVE_ERR_ALLOCATED, WAVE_ERR_ALLOCATED}, WAVE_OK, 3, 2},
        OpenCase{"EveryRetryableCode",
                 {WAVE_ERR_NOT_ENABLED, WAVE_ERR_ALLOCATED, WAVE_ERR_NOT_SUPPORTED, WAVE_ERR_BAD_FORMAT},
                 WAVE_OK, 5, 4},
        // 3.5 s of pauses in all, the last one after the last attempt.
        OpenCase{"AlwaysAllocated", std::vector<int>(20, WAVE_ERR_ALLOCATED), WAVE_ERR_ALLOCATED, 14, 14},
        OpenCase{"NoDeviceEndsAtOnce", {WAVE_ERR_NO_DEVICE}, WAVE_ERR_NO_DEVICE, 1, 0},
        OpenCase{"RetryableThenFatal", {WAVE_ERR_BAD_FORMAT, WAVE_ERR_FAILED}, WAVE_ERR_FAILED, 2, 1}),
    [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST(WaveFormatTest, BothDirectionsAskFor22050HzSixteenBitMono)
{
    FakeBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_PLAY, 0);
    store.setState(AUDIOSTATE_RECORD, 0);
    const WaveFormat pcm{1, 1, 22050, 44100, 2, 16, 0};
    EXPECT_EQ(backend.formats, (std::vector<WaveFormat>{pcm, pcm}));
}

// ---------------------------------------------------------------------------
// Player

TEST(WavePlayerTest, StartQueuesTheWholeRingBeforeReturning)
{
    FakeBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(5), WAVE_OK);

    EXPECT_EQ(provider.requested, counting(5, 40));
    ASSERT_EQ(backend.out->written.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(backend.out->sent[i], chunkOfValue(static_cast<std::int16_t>(1005 + i))) << "buffer " << i;
    EXPECT_EQ(player.getNextChunk(), 45);
}

// Buffers come back in play order, which wraps around the ring; the refill
// walks the ring from its start but must keep the sound in chunk order.
TEST(WavePlayerTest, RefillKeepsChunkOrderAcrossTheRingsEnd)
{
    FakeBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(0), WAVE_OK);
    FakeOut& out = *backend.out;

    player.refillDone();
    EXPECT_EQ(out.written.size(), 40u) << "nothing was done yet";

    out.complete(38);
    player.refillDone();
    out.complete(4);  // ring buffers 38, 39, 0, 1
    player.refillDone();

    ASSERT_EQ(out.written.size(), 82u);
    std::vector<int> played;
    for (const auto& samples : out.sent)
        played.push_back(samples[0] - 1000);
    EXPECT_EQ(played, counting(0, 82));
    std::vector<int> lastRing;
    for (std::size_t i = 78; i < 82; ++i)
        lastRing.push_back(out.ringIndex(out.written[i]));
    EXPECT_EQ(lastRing, (std::vector<int>{0, 1, 38, 39}));
    EXPECT_EQ(player.getNextChunk(), 82);
}

TEST(WavePlayerTest, PlayingFromTheLastFrameGoesOnWithSilence)
{
    FakeBackend backend;
    AudioManager store(100, backend);
    for (int i = 0; i < 3; ++i) {
        const auto c = chunkOfValue(static_cast<std::int16_t>(i + 1));
        store.processChunk(c.data(), i);
    }
    store.setState(AUDIOSTATE_PLAY, 2);
    EXPECT_EQ(store.getPosition(), 2);

    FakeOut& out = *backend.out;
    out.complete(5);
    store.serviceBuffers();
    EXPECT_EQ(store.getPosition(), 7);

    ASSERT_EQ(out.sent.size(), 45u);
    EXPECT_EQ(out.sent[0], chunkOfValue(3));
    for (std::size_t i = 1; i < out.sent.size(); ++i)
        EXPECT_EQ(out.sent[i], chunkOfValue(0)) << "write " << i;
}

TEST(WavePlayerTest, StopReturnsEveryBufferAndClosesOnce)
{
    FakeBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(0), WAVE_OK);
    player.stop();
    EXPECT_EQ(backend.unprepared, 40);
    EXPECT_EQ(backend.out, nullptr) << "device still held";
    player.stop();
    EXPECT_EQ(backend.takeCalls(), (Calls{"out.open", "out.reset", "out.close"}));
    EXPECT_FALSE(player.isActive());
}

TEST(WaveDeviceTest, StoppingWhatIsNotActiveDoesNothing)
{
    FakeBackend backend;
    CountingProvider provider;
    CountingProcessor processor;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    player.stop();
    recorder.stop();
    player.refillDone();
    recorder.requeueDone();
    EXPECT_TRUE(backend.takeCalls().empty());
}

// ---------------------------------------------------------------------------
// Recorder

TEST(WaveRecorderTest, StartFailureClosesTheDeviceAgain)
{
    FakeBackend backend;
    backend.inStartResult = WAVE_ERR_FAILED;
    CountingProcessor processor;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    EXPECT_EQ(recorder.start(4), WAVE_ERR_FAILED);
    EXPECT_FALSE(recorder.isActive());
    EXPECT_EQ(backend.in, nullptr) << "device still held";
    EXPECT_EQ(backend.unprepared, 40);
    recorder.stop();
    EXPECT_EQ(backend.takeCalls(), (Calls{"in.open", "in.start", "in.close"}));
    EXPECT_EQ(recorder.getNextChunk(), 4);
}

struct CallbackCase {
    const char* name;
    unsigned message;
    bool full;
    bool withHeader;
    bool delivered;
};

void PrintTo(const CallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecorderCallbackTest : public testing::TestWithParam<CallbackCase> {};

// Called straight from the test, as the device thread would call it.
TEST_P(RecorderCallbackTest, DeliversOnlyFilledBuffers)
{
    const CallbackCase& c = GetParam();
    FakeBackend backend;
    CountingProcessor processor;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    ASSERT_EQ(recorder.start(9), WAVE_OK);
    FakeIn* device = backend.in;
    WaveHeader* header = device->added.front();
    header->bytesRecorded.store(c.full ? header->bufferLength : 0);
    header->flags.fetch_or(WAVEHDR_DONE);

    WaveRecorder::waveInCallback(device, c.message, &recorder, c.withHeader ? header : nullptr, 0);
    EXPECT_EQ(processor.indices, c.delivered ? std::vector<int>{9} : std::vector<int>{});
    EXPECT_EQ(recorder.getNextChunk(), c.delivered ? 10 : 9);

    // Stopping returns every queued buffer empty; none of them counts.
    recorder.stop();
    EXPECT_EQ(processor.indices.size(), c.delivered ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RecorderCallbackTest,
    testing::Values(CallbackCase{"FilledBuffer", WAVE_MSG_DATA, true, true, true},
                    CallbackCase{"EmptyBuffer", WAVE_MSG_DATA, false, true, false},
                    CallbackCase{"OpenMessage", WAVE_MSG_OPEN, true, true, false},
                    CallbackCase{"CloseMessage", WAVE_MSG_CLOSE, true, true, false},
                    CallbackCase{"NoHeader", WAVE_MSG_DATA, true, false, false}),
    [](const testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

// The device marks a buffer done before it calls back. A tick that comes in
// between must not hand the buffer back to the device yet.
TEST(WaveRecorderTest, BufferGoesBackOnlyAfterItsCallback)
{
    struct RequeueingProcessor : SampleProcessor {
        void processChunk(const std::int16_t*, int) override
        {
            const std::size_t before = device->added.size();
            recorder->requeueDone();
            requeuedDuringCallback += device->added.size() - before;
        }
        WaveRecorder* recorder = nullptr;
        FakeIn* device = nullptr;
        std::size_t requeuedDuringCallback = 0;
    } processor;
    FakeBackend backend;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    ASSERT_EQ(recorder.start(0), WAVE_OK);
    processor.recorder = &recorder;
    processor.device = backend.in;

    WaveHeader* header = backend.in->added.front();
    header->bytesRecorded.store(header->bufferLength);
    header->flags.fetch_or(WAVEHDR_DONE);
    WaveRecorder::waveInCallback(backend.in, WAVE_MSG_DATA, &recorder, header, 0);
    EXPECT_EQ(processor.requeuedDuringCallback, 0u);

    recorder.requeueDone();
    EXPECT_EQ(backend.in->added.size(), WAVE_BUFFER_COUNT + 1u);
    EXPECT_EQ(backend.in->added.back(), header);
}

// The device thread fills three buffers; then, once the stop request is up, one
// more, which stop() must wait for and drop. The store keeps exactly three.
TEST(WaveRecorderTest, StopHandshakeKeepsWhatCameBeforeTheRequest)
{
    FakeBackend backend;
    AudioManager store(100, backend);
    WaveRecorder& recorder = store.waveRecorder();
    recorder.setStopTimeout(60s);  // a bound for a broken build, not a timing
    store.setState(AUDIOSTATE_RECORD, 0);
    FakeIn& device = *backend.in;
    device.fillOnDeviceThread(3);
    device.finish();
    ASSERT_EQ(store.boardChunkCount(), 3);

    device.fillOnDeviceThread(1, [&] { return recorder.getStopRequest() == 1; });
    store.setState(AUDIOSTATE_STOP, 0);

    EXPECT_EQ(store.boardChunkCount(), 3);
    EXPECT_EQ(recorder.getNextChunk(), 3);
    EXPECT_EQ(recorder.getStopRequest(), 0);
    const Calls calls = backend.takeCalls();
    const Calls expected{"in.open", "in.start", "in.filled", "in.filled", "in.filled",
                         "in.filled", "in.reset", "in.stop", "in.close"};
    EXPECT_EQ(calls, expected) << "stop() went on before the callback acknowledged";
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(std::memcmp(store.getChunk(f), chunkOfValue(static_cast<std::int16_t>(100 + f)).data(),
                              CHUNK_BYTES), 0) << "frame " << f;
}

// No buffer completes any more, and the reset even hands back full ones: stop()
// still returns, and nothing reaches the store.
TEST(WaveRecorderTest, StopReturnsWhenNoBufferCompletes)
{
    FakeBackend fake;
    fake.resetReturnsFullBuffers = true;
    for (WaveBackend* backend : {static_cast<WaveBackend*>(&fake), &nullWaveBackend()}) {
        AudioManager store(100, *backend);
        store.waveRecorder().setStopTimeout(5ms);
        store.setState(AUDIOSTATE_RECORD, 0);
        store.setState(AUDIOSTATE_STOP, 0);
        EXPECT_EQ(store.boardChunkCount(), 0);
        EXPECT_FALSE(store.waveRecorder().isActive());
        EXPECT_EQ(store.waveRecorder().getStopRequest(), 0);
    }
    EXPECT_EQ(fake.takeCalls(), (Calls{"in.open", "in.start", "in.reset", "in.stop", "in.close"}));
}

// The device thread records far beyond the ring and the 60 spare buffers while
// the interface thread services the store and reads its length and newest
// chunk, as the tick and a save during recording do.
TEST(WaveRecorderTest, RecordsWhileTheInterfaceThreadServicesTheStore)
{
    constexpr int total = 300;
    FakeBackend backend;
    AudioManager store(1000, backend);
    store.waveRecorder().setStopTimeout(1ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    FakeIn& device = *backend.in;
    device.setFillAllowance(20);
    device.fillOnDeviceThread(total);

    int seen = 0;
    while (device.filled.load(std::memory_order_acquire) < total) {
        store.serviceBuffers();
        device.setFillAllowance(20);
        const int length = store.boardChunkCount();
        ASSERT_GE(length, seen);
        // What a save does while recording: every chunk below the length is whole.
        if (length > 0) {
            const std::int16_t* last = store.getChunk(length - 1);
            ASSERT_EQ(last[0], 100 + length - 1);
            ASSERT_EQ(last[CHUNK_SAMPLES - 1], 100 + length - 1);
        }
        ASSERT_LE(store.getPosition(), total);
        seen = length;
        std::this_thread::yield();
    }
    store.setState(AUDIOSTATE_STOP, 0);

    ASSERT_EQ(store.boardChunkCount(), total);
    for (int f = 0; f < total; ++f)
        ASSERT_EQ(std::memcmp(store.getChunk(f), chunkOfValue(static_cast<std::int16_t>(100 + f)).data(),
                              CHUNK_BYTES), 0) << "frame " << f;
}

// ---------------------------------------------------------------------------
// The store switching devices

struct StateCase {
    const char* name;
    int before;
    int after;
    Calls calls;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SetStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(SetStateTest, StopsOneDeviceBeforeStartingAnother)
{
    const StateCase& c = GetParam();
    FakeBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(c.before, 3);
    ASSERT_EQ(store.getState(), c.before);
    backend.takeCalls();

    store.setState(c.after, 7);
    EXPECT_EQ(backend.takeCalls(), c.calls);
    EXPECT_EQ(store.getState(), c.after);
    EXPECT_EQ(store.getPosition(), c.after == AUDIOSTATE_STOP ? -1 : 7);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetStateTest,
    testing::Values(
        StateCase{"StopToStop", AUDIOSTATE_STOP, AUDIOSTATE_STOP, {}},
        StateCase{"StopToPlay", AUDIOSTATE_STOP, AUDIOSTATE_PLAY, {"out.open"}},
        StateCase{"StopToRecord", AUDIOSTATE_STOP, AUDIOSTATE_RECORD, {"in.open", "in.start"}},
        StateCase{"PlayToStop", AUDIOSTATE_PLAY, AUDIOSTATE_STOP, {"out.reset", "out.close"}},
        StateCase{"PlayToPlay", AUDIOSTATE_PLAY, AUDIOSTATE_PLAY, {"out.reset", "out.close", "out.open"}},
        StateCase{"PlayToRecord", AUDIOSTATE_PLAY, AUDIOSTATE_RECORD,
                  {"out.reset", "out.close", "in.open", "in.start"}},
        StateCase{"RecordToStop", AUDIOSTATE_RECORD, AUDIOSTATE_STOP, {"in.reset", "in.stop", "in.close"}},
        StateCase{"RecordToPlay", AUDIOSTATE_RECORD, AUDIOSTATE_PLAY,
                  {"in.reset", "in.stop", "in.close", "out.open"}},
        StateCase{"RecordToRecord", AUDIOSTATE_RECORD, AUDIOSTATE_RECORD,
                  {"in.reset", "in.stop", "in.close", "in.open", "in.start"}}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

struct PositionCase {
    const char* name;
    int state;
    int openResult;
    int startResult;
    int position;
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PositionTest : public testing::TestWithParam<PositionCase> {};

// Started at 50. A device that fails leaves the requested state and a
// position that does not move.
TEST_P(PositionTest, FollowsTheRunningDevice)
{
    const PositionCase& c = GetParam();
    FakeBackend backend;
    backend.outOpenResults = {c.openResult};
    backend.inOpenResults = {c.openResult};
    backend.inStartResult = c.startResult;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(c.state, 50);
    EXPECT_EQ(store.getState(), c.state);
    EXPECT_EQ(store.getPosition(), c.position);
    store.serviceBuffers();
    EXPECT_EQ(store.getPosition(), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    States, PositionTest,
    testing::Values(PositionCase{"Stopped", AUDIOSTATE_STOP, WAVE_OK, WAVE_OK, -1},
                    PositionCase{"Playing", AUDIOSTATE_PLAY, WAVE_OK, WAVE_OK, 50},
                    PositionCase{"Recording", AUDIOSTATE_RECORD, WAVE_OK, WAVE_OK, 50},
                    PositionCase{"PlayerFailedToOpen", AUDIOSTATE_PLAY, WAVE_ERR_NO_DEVICE, WAVE_OK, 10},
                    PositionCase{"RecorderFailedToOpen", AUDIOSTATE_RECORD, WAVE_ERR_NO_DEVICE, WAVE_OK, 50},
                    PositionCase{"RecorderFailedToStart", AUDIOSTATE_RECORD, WAVE_OK, WAVE_ERR_FAILED, 50}),
    [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

struct StopCase {
    const char* name;
    int state;
    std::function<void(std::unique_ptr<AudioManager>&)> action;
    Calls calls;
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopsTheDeviceTest : public testing::TestWithParam<StopCase> {};

// Board 0 holds two chunks, board 1 one; board 0 is selected.
TEST_P(StopsTheDeviceTest, LeavesNoDeviceRunning)
{
    const StopCase& c = GetParam();
    FakeBackend backend;
    auto store = std::make_unique<AudioManager>(100, backend);
    store->waveRecorder().setStopTimeout(0ms);
    for (int board : {1, 0})
        for (int f = 0; f < 2 - board; ++f) {
            store->selectBoard(board);
            const auto chunk = chunkOfValue(static_cast<std::int16_t>(board + 1));
            store->processChunk(chunk.data(), store->boardChunkCount());
        }
    store->setState(c.state, 0);
    backend.takeCalls();

    c.action(store);
    EXPECT_EQ(backend.takeCalls(), c.calls);
    if (store) {
        EXPECT_EQ(store->getState(), AUDIOSTATE_STOP);
        EXPECT_EQ(store->getSegmentBase(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, StopsTheDeviceTest,
    testing::Values(
        StopCase{"SelectingTheSelectedBoard", AUDIOSTATE_PLAY,
                 [](auto& store) { store->selectBoard(0); }, {"out.reset", "out.close"}},
        StopCase{"SelectingWhileRecording", AUDIOSTATE_RECORD,
                 [](auto& store) { store->selectBoard(0); }, {"in.reset", "in.stop", "in.close"}},
        StopCase{"DestroyingWhilePlaying", AUDIOSTATE_PLAY,
                 [](auto& store) { store.reset(); }, {"out.reset", "out.close"}},
        StopCase{"DestroyingWhileRecording", AUDIOSTATE_RECORD,
                 [](auto& store) { store.reset(); }, {"in.reset", "in.stop", "in.close"}}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST(TruncateWhileRecordingTest, IsRefused)
{
    FakeBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    backend.in->fillOnDeviceThread(2);
    backend.in->finish();
    EXPECT_FALSE(store.truncate(0));
    EXPECT_EQ(store.boardChunkCount(), 2);
}

}  // namespace
}  // namespace mirvane
