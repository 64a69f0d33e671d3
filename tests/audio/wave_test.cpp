// The player and recorder against the simulated device, and the store
// switching between them. The simulated input device fills buffers on its own
// thread, as a real one does, so the handoff to the store runs under the
// thread sanitiser.

#include "tests/support/audio/scriptedwavebackend.h"

#include "audio/audiomanager.h"
#include "audio/sampleprocessor.h"
#include "audio/sampleprovider.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// The transport calls only: what the ring does with single buffers is
// checked where it matters.
Calls withoutBufferCalls(const Calls& calls)
{
    // Order is kept, so a log of out.open, out.prepare, out.write, out.reset, out.close becomes
    // out.open, out.reset, out.close. The in.filled entries are not dropped, and the tests of
    // stopping rely on finding them.
    Calls kept;
    for (const std::string& c : calls)
        if (c != "out.prepare" && c != "out.write" && c != "out.unprepare" && c != "in.prepare"
            && c != "in.add" && c != "in.unprepare")
            kept.push_back(c);
    return kept;
}

// Position of a header in the player's ring, known from the priming writes.
int ringIndex(const std::vector<const WaveHeader*>& writes, const WaveHeader* h)
{
    // start() writes the ring's buffers in ring order, so the first WAVE_BUFFER_COUNT writes give
    // each header its position. Later writes reuse the same headers and are left out of the
    // search; the size check covers a player that has written less than one ring.
    for (int i = 0; i < WAVE_BUFFER_COUNT && i < static_cast<int>(writes.size()); ++i)
        if (writes[i] == h)
            return i;
    // The header was not among the priming writes.
    return -1;
}

// Hands out chunk i as 2205 samples of i + 1000, and remembers what was asked.
class CountingProvider : public SampleProvider {
public:
    // One array serves all calls, so the returned samples hold only until the next call. The
    // player asks for 40 chunks in a row when it starts, so each has to be taken before the next
    // is requested.
    const std::int16_t* getChunk(int index) override
    {
        requested.push_back(index);
        // The value names the chunk: chunk 5 is 1005 throughout, and subtracting 1000 from a sent
        // sample gives the chunk back. Chunk 0 is 1000, so it cannot be mistaken for silence.
        chunk.fill(static_cast<std::int16_t>(index + 1000));
        return chunk.data();
    }
    std::vector<int> requested;

private:
    std::array<std::int16_t, CHUNK_SAMPLES> chunk{};
};

// Keeps the indices the recorder assigns and ignores the sound. The list has no lock, and the
// recorder may call from the device's thread, so a test must read it when no callback can be
// running.
class CountingProcessor : public SampleProcessor {
public:
    void processChunk(const std::int16_t*, int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

// The run of count numbers beginning with from: counting(5, 3) is 5, 6, 7, and a count of 0 gives
// an empty list.
std::vector<int> counting(int from, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

// With the same value in every sample, one number identifies a chunk wherever it ends up, and a
// chunk that is mixed or half written matches no value.
std::vector<std::int16_t> chunkOfValue(std::int16_t v)
{
    return std::vector<std::int16_t>(CHUNK_SAMPLES, v);
}

// Compares all CHUNK_BYTES, so samples must point at a whole chunk; a single differing sample
// makes it false.
bool holdsValue(const std::int16_t* samples, std::int16_t v)
{
    return std::memcmp(samples, chunkOfValue(v).data(), CHUNK_BYTES) == 0;
}

// ---------------------------------------------------------------------------
// Opening

struct OpenCase {
    const char* name;
    // Results of the successive opens. Once the list is used up the device opens normally, which
    // is how two failures lead to success on the third attempt.
    std::vector<int> results;
    int expected;
    // Opens tried in all, counting the one that succeeded or ended the attempts.
    int attempts;
    // Sleeps between or after attempts, each of WAVE_OPEN_RETRY_MS.
    int pauses;
};

// GoogleTest finds this function by argument lookup and uses it to print the parameter in
// messages; without it a failing case would be shown as raw bytes. The other case types below have
// one for the same reason.
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenRetryTest : public testing::TestWithParam<OpenCase> {};

// Runs each script once for the player and once for the recorder, since both must follow the same
// retry rule. The sleeps are replaced by a list, so 14 retries cost no real time.
TEST_P(OpenRetryTest, RetriesOnlyTheRetryableCodes)
{
    const OpenCase& c = GetParam();
    // Comparing against a list of equal pauses checks their number and their length at once.
    const std::vector<int> pauses(static_cast<std::size_t>(c.pauses), WAVE_OPEN_RETRY_MS);
    for (const char* direction : {"out", "in"}) {
        SCOPED_TRACE(direction);
        test::ScriptedWaveBackend backend;
        backend.scriptOutputOpens(c.results);
        backend.scriptInputOpens(c.results);
        CountingProvider provider;
        CountingProcessor processor;
        WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
        WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
        // No buffer is filled in this test, so no callback could acknowledge a stop; a timeout of
        // zero keeps the recorder from waiting for one.
        recorder.setStopTimeout(0ms);
        std::vector<int> slept;
        player.setSleep([&](int ms) { slept.push_back(ms); });
        recorder.setSleep([&](int ms) { slept.push_back(ms); });

        const bool out = std::string(direction) == "out";
        // Starting at 9 rather than 0 lets the check of the next chunk tell a kept start index
        // from a default one.
        const int result = out ? player.start(9) : recorder.start(9);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(slept, pauses);
        const Calls calls = backend.takeCalls();
        const std::string open = out ? "out.open" : "in.open";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), open), c.attempts);
        EXPECT_EQ(out ? player.isActive() : recorder.isActive(), result == WAVE_OK);
        // A started player has already fetched a whole ring, so its next chunk is 9 + 40 = 49. A
        // recorder moves on only when a buffer comes back filled, so it still stands at 9, as both
        // do after a failed start.
        EXPECT_EQ(out ? player.getNextChunk() : recorder.getNextChunk(),
                  out && result == WAVE_OK ? 9 + WAVE_BUFFER_COUNT : 9);
        // After a failure the unfiltered log must hold the opens and nothing else: no buffer was
        // prepared, no chunk was fetched, and there is no close because no device was obtained.
        if (result != WAVE_OK) {
            EXPECT_TRUE(provider.requested.empty());
            EXPECT_EQ(calls, Calls(static_cast<std::size_t>(c.attempts), open));
            EXPECT_FALSE(out ? backend.hasOutput() : backend.hasInput()) << "device still held";
        }
    }
}

// A pause follows each retryable failure and none follows a fatal one or a success.
// RetryableThenFatal therefore has 2 attempts and 1 pause, EveryRetryableCode 5 and 4. The 20
// results of AlwaysAllocated outlast the 14 attempts, so the script cannot run out and let an open
// succeed.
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
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_PLAY, 0);
    // Going straight from playing to recording opens the output and then the input on one backend,
    // so the formats are logged in that order.
    store.setState(AUDIOSTATE_RECORD, 0);
    // The derived numbers must agree with the rest: 16 bits in one channel make 2 bytes per
    // sample, and 22050 samples of 2 bytes make 44100 bytes a second.
    const WaveFormat pcm{1, 1, 22050, 44100, 2, 16, 0};
    EXPECT_EQ(backend.formats(), (std::vector<WaveFormat>{pcm, pcm}));
}

// ---------------------------------------------------------------------------
// Player

TEST(WavePlayerTest, StartQueuesTheWholeRingBeforeReturning)
{
    test::ScriptedWaveBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(5), WAVE_OK);

    // Chunks 5 to 44 are requested once each and in rising order.
    EXPECT_EQ(provider.requested, counting(5, 40));
    const auto sent = backend.outputSamples();
    ASSERT_EQ(sent.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(sent[i], chunkOfValue(static_cast<std::int16_t>(1005 + i))) << "buffer " << i;
    // 5 + 40: the next chunk to fetch, which is a whole ring ahead of the one sounding.
    EXPECT_EQ(player.getNextChunk(), 45);
    // The device has completed nothing, so every buffer of the ring is still with it.
    EXPECT_EQ(backend.queuedOutput(), 40);
}

// The same through the store: the position names the chunk now sounding.
TEST(WavePlayerTest, StoreReportsTheStartFrameOnceTheRingIsQueued)
{
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    // Fifty chunks are enough for the ring to be filled from the board alone, since playing from 5
    // needs chunks 5 to 44.
    for (int f = 0; f < 50; ++f)
        store.processChunk(chunkOfValue(static_cast<std::int16_t>(1000 + f)).data(), f);
    store.setState(AUDIOSTATE_PLAY, 5);

    // The player has fetched up to 45 by now, but 40 of those chunks are still queued, so the
    // position is 45 - 40 = 5.
    EXPECT_EQ(store.getPosition(), 5);
    const auto sent = backend.outputSamples();
    ASSERT_EQ(sent.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(sent[i], chunkOfValue(static_cast<std::int16_t>(1005 + i))) << "buffer " << i;
}

// Buffers come back in play order, which wraps around the ring; the refill
// walks the ring from its start but must keep the sound in chunk order.
TEST(WavePlayerTest, RefillKeepsChunkOrderAcrossTheRingsEnd)
{
    test::ScriptedWaveBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(0), WAVE_OK);

    // No buffer is done, so this call must leave the 40 priming writes as they are.
    player.refillDone();
    EXPECT_EQ(backend.outputWrites().size(), 40u) << "nothing was done yet";

    // Ring buffers 0 to 37 come back and are refilled with chunks 40 to 77. The device's queue
    // then runs 38, 39, 0, 1 and so on, which sets up the wrap for the next completion.
    ASSERT_EQ(backend.completeOutput(38), 38);
    player.refillDone();
    ASSERT_EQ(backend.completeOutput(4), 4);  // ring buffers 38, 39, 0, 1
    player.refillDone();

    const auto writes = backend.outputWrites();
    const auto sent = backend.outputSamples();
    // 40 priming writes, 38 from the first refill and 4 from the second.
    ASSERT_EQ(writes.size(), 82u);
    std::vector<int> played;
    for (const auto& samples : sent)
        played.push_back(samples[0] - 1000);
    EXPECT_EQ(played, counting(0, 82));
    // The last four writes go to ring buffers 0, 1, 38, 39 in that order and carry chunks 78 to
    // 81. The done buffers are interchangeable, so the chunk order follows the writes and not the
    // order in which the buffers were played.
    std::vector<int> lastRing;
    for (std::size_t i = 78; i < 82; ++i)
        lastRing.push_back(ringIndex(writes, writes[i]));
    EXPECT_EQ(lastRing, (std::vector<int>{0, 1, 38, 39}));
    EXPECT_EQ(player.getNextChunk(), 82);
}

struct OutOfOrderCase {
    const char* name;
    // Each position counts in the queue as it is at that moment, with the buffers finished before
    // it already gone.
    std::vector<int> queuePositions;  // finished one after the other
    std::vector<int> refilledRing;    // ring buffers written again, in write order
};

void PrintTo(const OutOfOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutOfOrderOutputTest : public testing::TestWithParam<OutOfOrderCase> {};

// Whichever buffers the device hands back, the next chunks go out in order.
TEST_P(OutOfOrderOutputTest, ChunksStayInOrder)
{
    const OutOfOrderCase& c = GetParam();
    test::ScriptedWaveBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(0), WAVE_OK);
    // All completions happen before the single refill, so the refill sees several done buffers at
    // once and has to choose their order itself.
    for (int p : c.queuePositions)
        ASSERT_TRUE(backend.completeOutputAt(p)) << "position " << p;
    player.refillDone();

    const auto writes = backend.outputWrites();
    // One refill writes each finished buffer exactly once and touches no other.
    ASSERT_EQ(writes.size(), 40 + c.refilledRing.size());
    std::vector<int> ring;
    for (std::size_t i = 40; i < writes.size(); ++i)
        ring.push_back(ringIndex(writes, writes[i]));
    EXPECT_EQ(ring, c.refilledRing);

    // The rest finish in queue order; the sound still counts up.
    backend.completeOutput(WAVE_BUFFER_COUNT);
    // The first refill brought the queue back to 40, so completing a whole ring makes this one
    // write 40 more. Scattered ends with 40 + 3 + 40 = 83 chunks, counted without a gap or a
    // repeat.
    player.refillDone();
    std::vector<int> played;
    for (const auto& samples : backend.outputSamples())
        played.push_back(samples[0] - 1000);
    EXPECT_EQ(played, counting(0, 80 + static_cast<int>(c.refilledRing.size())));
}

// The refilled buffers are listed in rising ring order whatever order they finished in, because
// the refill walks the ring from its start: 39 then 38 finish, and 38 then 39 are written.
INSTANTIATE_TEST_SUITE_P(
    Completions, OutOfOrderOutputTest,
    testing::Values(OutOfOrderCase{"OneAheadOfTheRest", {5}, {5}},
                    // Ring buffers 5, then 0, then 3 (position 2 once 0 is gone).
                    OutOfOrderCase{"Scattered", {5, 0, 2}, {0, 3, 5}},
                    OutOfOrderCase{"NewestFirst", {39, 38}, {38, 39}}),
    [](const testing::TestParamInfo<OutOfOrderCase>& info) { return info.param.name; });

TEST(WavePlayerTest, PlayingFromTheLastFrameGoesOnWithSilence)
{
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    for (int i = 0; i < 3; ++i) {
        // Values 1 to 3, so that no stored chunk looks like the silence expected after the board's
        // end.
        const auto c = chunkOfValue(static_cast<std::int16_t>(i + 1));
        store.processChunk(c.data(), i);
    }
    store.setState(AUDIOSTATE_PLAY, 2);
    EXPECT_EQ(store.getPosition(), 2);

    backend.completeOutput(5);
    store.serviceBuffers();
    // Five buffers were played and refilled, so the next chunk is 2 + 40 + 5 = 47 and the position
    // 47 - 40 = 7. Playback runs on beyond the three frames of the board; reaching its end does
    // not stop the player.
    EXPECT_EQ(store.getPosition(), 7);

    const auto sent = backend.outputSamples();
    ASSERT_EQ(sent.size(), 45u);
    // Frame 2 is the only stored chunk at or after the start, so it fills the first buffer and the
    // other 44 writes are silence.
    EXPECT_EQ(sent[0], chunkOfValue(3));
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], chunkOfValue(0)) << "write " << i;
}

TEST(WavePlayerTest, StopReturnsEveryBufferAndClosesOnce)
{
    test::ScriptedWaveBackend backend;
    CountingProvider provider;
    WavePlayer player(WAVE_BUFFER_COUNT, CHUNK_BYTES, provider, backend);
    ASSERT_EQ(player.start(0), WAVE_OK);
    // Three buffers are done but not refilled, so stop() meets both kinds: 3 already returned and
    // 37 still queued.
    backend.completeOutput(3);
    player.stop();
    // Every buffer is unprepared, including the three that had finished before the stop.
    EXPECT_EQ(backend.callCount("out.unprepare"), 40);
    EXPECT_FALSE(backend.hasOutput()) << "device still held";
    // The reset marks the queued buffers done as well, so none is left in the device's hands. The
    // headers can still be read here because the player is alive.
    for (const WaveHeader* h : backend.outputWrites())
        EXPECT_TRUE(h->flags.load() & WAVEHDR_DONE) << "buffer " << ringIndex(backend.outputWrites(), h);
    // A second stop must add no calls; the log checked next holds one reset and one close.
    player.stop();
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), (Calls{"out.open", "out.reset", "out.close"}));
    EXPECT_FALSE(player.isActive());
}

// Neither device was started, so stopping, refilling and requeueing must all return without
// touching the backend. The store services its devices on a tick, when there may be none running.
TEST(WaveDeviceTest, StoppingWhatIsNotActiveDoesNothing)
{
    test::ScriptedWaveBackend backend;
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
    test::ScriptedWaveBackend backend;
    // The open succeeds and the start after it fails, so the recorder has a device and prepared
    // buffers to give back.
    backend.setInputStartResult(WAVE_ERR_FAILED);
    CountingProcessor processor;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    EXPECT_EQ(recorder.start(4), WAVE_ERR_FAILED);
    EXPECT_FALSE(recorder.isActive());
    EXPECT_FALSE(backend.hasInput()) << "device still held";
    // All 40 buffers were prepared before the start was tried, so all of them have to be
    // unprepared on the way out.
    EXPECT_EQ(backend.callCount("in.unprepare"), 40);
    recorder.stop();
    // There is no in.reset or in.stop, since the input did not run, and the later stop() adds no
    // second close.
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), (Calls{"in.open", "in.start", "in.close"}));
    // No buffer was delivered, so the start index stands.
    EXPECT_EQ(recorder.getNextChunk(), 4);
}

TEST(WaveRecorderTest, CallbackRunsOnTheDevicesThread)
{
    // Notes the calling thread for each delivery. The list is written on the device's thread and
    // read by the test after fillInput() has returned.
    struct ThreadProcessor : SampleProcessor {
        void processChunk(const std::int16_t*, int) override { threads.push_back(std::this_thread::get_id()); }
        std::vector<std::thread::id> threads;
    } processor;
    test::ScriptedWaveBackend backend;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    ASSERT_EQ(recorder.start(0), WAVE_OK);
    ASSERT_EQ(backend.fillInput(3), 3);

    const std::thread::id device = backend.inputThread();
    // A default id stands for no thread, so this rules out a comparison that would hold without
    // the device having a thread at all.
    EXPECT_NE(device, std::thread::id());
    EXPECT_NE(device, std::this_thread::get_id());
    EXPECT_EQ(processor.threads, std::vector<std::thread::id>(3, device));
}

struct CallbackCase {
    const char* name;
    unsigned message;
    // True for a buffer reporting its whole length as recorded, false for one reporting 0 bytes.
    bool full;
    // False passes a null header with the message.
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
    test::ScriptedWaveBackend backend;
    CountingProcessor processor;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    ASSERT_EQ(recorder.start(9), WAVE_OK);
    // The first buffer that start() queued.
    WaveHeader* header = backend.inputAdds().front();
    // The recorded length and the done flag are set by hand before the call, because the callback
    // judges the buffer by what its header says.
    header->bytesRecorded.store(c.full ? header->bufferLength : 0);
    header->flags.fetch_or(WAVEHDR_DONE);

    // The callback is static and finds its recorder through the third argument.
    WaveRecorder::waveInCallback(nullptr, c.message, &recorder, c.withHeader ? header : nullptr, 0);
    // A delivered buffer takes the start index 9 and moves the next chunk to 10. A message that is
    // not delivered must use up no index, or the recording would have a hole there.
    EXPECT_EQ(processor.indices, c.delivered ? std::vector<int>{9} : std::vector<int>{});
    EXPECT_EQ(recorder.getNextChunk(), c.delivered ? 10 : 9);

    // Stopping returns every queued buffer empty; none of them counts.
    recorder.stop();
    EXPECT_EQ(processor.indices.size(), c.delivered ? 1u : 0u);
}

// Each row after the first changes one input of it, the message, the recorded length or the
// header, so each condition is shown to be enough by itself to hold the delivery back.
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
    // Calls requeueDone() from inside the delivery, where the buffer is already marked done but
    // its callback has not returned. This forces the overlap with a tick without depending on the
    // timing of two threads.
    struct RequeueingProcessor : SampleProcessor {
        void processChunk(const std::int16_t*, int) override
        {
            const int before = backend->callCount("in.add");
            recorder->requeueDone();
            // Counting the in.add calls on both sides of the requeue shows whether any buffer went
            // back; one given back here could be overwritten while its samples are still being
            // read.
            requeuedDuringCallback += backend->callCount("in.add") - before;
        }
        WaveRecorder* recorder = nullptr;
        test::ScriptedWaveBackend* backend = nullptr;
        int requeuedDuringCallback = 0;
    } processor;
    test::ScriptedWaveBackend backend;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    // The pointers must be set before start(), since a delivery uses both of them.
    processor.recorder = &recorder;
    processor.backend = &backend;
    ASSERT_EQ(recorder.start(0), WAVE_OK);

    ASSERT_EQ(backend.fillInput(1), 1);
    EXPECT_EQ(processor.requeuedDuringCallback, 0);

    recorder.requeueDone();
    const auto adds = backend.inputAdds();
    // The 40 buffers queued at the start and the one returned after its callback finished.
    ASSERT_EQ(adds.size(), WAVE_BUFFER_COUNT + 1u);
    EXPECT_EQ(adds.back(), adds.front()) << "the oldest buffer was filled and goes back";
}

// Input buffers may come back in any order; the chunks take the next index in
// the order they arrive, and the recording goes on without a hole.
TEST(WaveRecorderTest, OutOfOrderBuffersKeepTheIndicesCounting)
{
    test::ScriptedWaveBackend backend;
    AudioManager store(200, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    // The buffer sixth in the queue is filled first, so its sound becomes frame 0. The values 11
    // to 14 follow the order of arrival, not of the ring.
    ASSERT_TRUE(backend.fillInputAt(5, chunkOfValue(11)));
    ASSERT_TRUE(backend.fillInputAt(0, chunkOfValue(12)));
    ASSERT_TRUE(backend.fillInputAt(2, chunkOfValue(13)));
    ASSERT_EQ(backend.fillInput(1, chunkOfValue(14)), 1);
    ASSERT_EQ(store.boardChunkCount(), 4);
    // While recording, the position is the index the next chunk will take.
    EXPECT_EQ(store.getPosition(), 4);
    for (int f = 0; f < 4; ++f)
        EXPECT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(11 + f))) << "frame " << f;

    // Gives the four filled buffers back, so that a whole ring can be filled without another
    // service.
    store.serviceBuffers();
    ASSERT_EQ(backend.queuedInput(), WAVE_BUFFER_COUNT);
    ASSERT_EQ(backend.fillInput(WAVE_BUFFER_COUNT), WAVE_BUFFER_COUNT);
    ASSERT_EQ(store.boardChunkCount(), 44);
    // Sound made by fillInput() itself is numbered from 1, and the four chunks given explicitly
    // did not advance that count: frame 4 holds 1 and frame 43 holds 40.
    for (int f = 4; f < 44; ++f)
        EXPECT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(f - 3))) << "frame " << f;
}

struct HandshakeCase {
    const char* name;
    int stored;     // frames on the board before recording
    int delivered;  // chunks filled before the stop request
    // The reset hands the queued buffers back full of sound instead of empty.
    bool resetReturnsSound;
};

void PrintTo(const HandshakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopHandshakeTest : public testing::TestWithParam<HandshakeCase> {};

// Once the stop request is up the device thread fills one more buffer, which
// stop() must wait for and drop, as it drops whatever the reset returns. The
// board grows by exactly the chunks delivered before the request.
TEST_P(StopHandshakeTest, KeepsWhatCameBeforeTheRequest)
{
    const HandshakeCase& c = GetParam();
    test::ScriptedWaveBackend backend;
    backend.setResetReturnsSound(c.resetReturnsSound);
    AudioManager store(200, backend);
    for (int f = 0; f < c.stored; ++f)
        store.processChunk(chunkOfValue(static_cast<std::int16_t>(500 + f)).data(), f);
    WaveRecorder& recorder = store.waveRecorder();
    recorder.setStopTimeout(60s);  // a bound for a broken build, not a timing
    store.setState(AUDIOSTATE_RECORD, c.stored);
    // Services before each batch of at most 10, so that filled buffers return to the queue. The
    // case with 55 chunks takes six batches and uses ring buffers a second time.
    for (int filled = 0; filled < c.delivered;) {
        store.serviceBuffers();
        const int step = backend.fillInput(std::min(10, c.delivered - filled));
        // A batch that fills nothing would keep this loop going for ever.
        ASSERT_GT(step, 0);
        filled += step;
    }
    ASSERT_EQ(store.boardChunkCount(), c.stored + c.delivered);
    // Empties the log, so that the comparison below sees the calls of the stop alone.
    backend.takeCalls();

    // Holds one fill back on the device's thread until the stop request is up. The buffer
    // therefore arrives while stop() is waiting, and its callback is the acknowledgement that ends
    // the wait.
    backend.fillInputAsync(1, [&] { return recorder.getStopRequest() == 1; });
    store.setState(AUDIOSTATE_STOP, 0);

    EXPECT_EQ(store.boardChunkCount(), c.stored + c.delivered);
    // The dropped buffer has used up no index either.
    EXPECT_EQ(recorder.getNextChunk(), c.stored + c.delivered);
    // The request is withdrawn once the stop is complete, so it does not linger into a later
    // recording.
    EXPECT_EQ(recorder.getStopRequest(), 0);
    // The place of in.filled is what matters: before in.reset it shows that stop() waited for the
    // callback before it touched the device.
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), (Calls{"in.filled", "in.reset", "in.stop", "in.close"}))
        << "stop() went on before the callback acknowledged";
    // Frames stored before the recording are untouched, although the recording was appended to the
    // same board.
    for (int f = 0; f < c.stored; ++f)
        EXPECT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(500 + f))) << "frame " << f;
    // The first recorded chunk holds 1, so with 5 stored frames the values 1, 2, 3 are found in
    // frames 5, 6 and 7.
    for (int k = 0; k < c.delivered; ++k)
        EXPECT_TRUE(holdsValue(store.getChunk(c.stored + k), static_cast<std::int16_t>(k + 1))) << "chunk " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, StopHandshakeTest,
    testing::Values(HandshakeCase{"NothingYet", 0, 0, false},
                    HandshakeCase{"ThreeChunks", 0, 3, false},
                    HandshakeCase{"AtTheEndOfABoard", 5, 3, false},
                    HandshakeCase{"BeyondTheRing", 0, 55, false},
                    HandshakeCase{"ResetReturnsSound", 0, 3, true}),
    [](const testing::TestParamInfo<HandshakeCase>& info) { return info.param.name; });

struct NoCompletionCase {
    const char* name;
    int delivered;  // before nothing completes any more
    // The device is gone altogether; otherwise it is still there but fills nothing.
    bool vanish;
};

void PrintTo(const NoCompletionCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopWithoutCompletionTest : public testing::TestWithParam<NoCompletionCase> {};

// No buffer completes any more: stop() still returns, and nothing reaches the
// store then or later, not even the full buffers the reset hands back.
TEST_P(StopWithoutCompletionTest, ReturnsAndDeliversNothingMore)
{
    const NoCompletionCase& c = GetParam();
    test::ScriptedWaveBackend backend;
    // Makes the reset the last chance for sound to slip in: buffers come back full after the wait
    // for the acknowledgement has run out.
    backend.setResetReturnsSound(true);
    AudioManager store(100, backend);
    // This timeout is meant to expire, since nothing will acknowledge the stop, so it is kept
    // short.
    store.waveRecorder().setStopTimeout(5ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    // Without a service in between no buffer is requeued, so the case with WAVE_BUFFER_COUNT
    // deliveries leaves the device with an empty queue.
    ASSERT_EQ(backend.fillInput(c.delivered), c.delivered);
    if (c.vanish)
        backend.vanish();

    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(store.boardChunkCount(), c.delivered);
    EXPECT_FALSE(store.waveRecorder().isActive());
    EXPECT_EQ(store.waveRecorder().getStopRequest(), 0);
    EXPECT_FALSE(backend.hasInput());
    // The device is closed, so there is nothing left to fill.
    EXPECT_EQ(backend.fillInput(1), 0);
    EXPECT_EQ(store.boardChunkCount(), c.delivered);
    // The log covers the whole recording. For 3 deliveries it is in.open, in.start, three times
    // in.filled, then in.reset, in.stop and in.close; a vanished device is shut down by the same
    // steps as a stalled one.
    Calls expected{"in.open", "in.start"};
    expected.insert(expected.end(), static_cast<std::size_t>(c.delivered), "in.filled");
    expected.insert(expected.end(), {"in.reset", "in.stop", "in.close"});
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StopWithoutCompletionTest,
    testing::Values(NoCompletionCase{"DeviceStalls", 5, false},
                    NoCompletionCase{"RingRanDry", WAVE_BUFFER_COUNT, false},
                    NoCompletionCase{"DeviceVanished", 3, true}),
    [](const testing::TestParamInfo<NoCompletionCase>& info) { return info.param.name; });

// Work the device thread still had when the recording stopped is dropped
// with the device; its callback never runs again.
TEST(WaveRecorderTest, NoCallbackAfterTheDeviceIsClosed)
{
    test::ScriptedWaveBackend backend;
    CountingProcessor processor;
    WaveRecorder recorder(WAVE_BUFFER_COUNT, CHUNK_BYTES, processor, backend);
    recorder.setStopTimeout(0ms);
    ASSERT_EQ(recorder.start(0), WAVE_OK);
    std::atomic<bool> go{false};
    // Five fills wait on the device's thread until go is set, which happens after stop() has
    // returned.
    backend.fillInputAsync(5, [&] { return go.load(); });
    recorder.stop();
    go = true;
    // Waits until the device's thread has dealt with that work. Without it the list could be empty
    // merely because the thread had not got that far, and go could be destroyed while still in
    // use.
    backend.waitForInput();
    EXPECT_TRUE(processor.indices.empty());
}

TEST(VanishedDeviceTest, PlaybackStandsStillAndStopsAndNothingReopens)
{
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    std::vector<int> pauses;
    // Collects the pauses of both devices, to show further down that a missing device is reported
    // without a retry.
    store.wavePlayer().setSleep([&](int ms) { pauses.push_back(ms); });
    store.waveRecorder().setSleep([&](int ms) { pauses.push_back(ms); });
    store.setState(AUDIOSTATE_PLAY, 0);
    backend.completeOutput(2);
    store.serviceBuffers();
    ASSERT_EQ(store.getPosition(), 2);

    backend.vanish();
    // A vanished device completes nothing, so the service that follows finds no buffer to refill
    // and the position stays at 2.
    EXPECT_EQ(backend.completeOutput(5), 0);
    store.serviceBuffers();
    EXPECT_EQ(store.getPosition(), 2);
    store.setState(AUDIOSTATE_STOP, 0);
    // The stop has to release the output even though the device behind it no longer exists.
    EXPECT_FALSE(backend.hasOutput());

    EXPECT_EQ(store.wavePlayer().start(7), WAVE_ERR_NO_DEVICE);
    EXPECT_EQ(store.waveRecorder().start(7), WAVE_ERR_NO_DEVICE);
    EXPECT_TRUE(pauses.empty());
    // The start fails but the store keeps the requested state and frame; it is left to the caller
    // to stop the transport.
    store.setState(AUDIOSTATE_RECORD, 7);
    store.serviceBuffers();
    EXPECT_EQ(store.getPosition(), 7);
    EXPECT_EQ(store.getState(), AUDIOSTATE_RECORD);
}

struct LostDeviceCase {
    const char* name;
    int state;     // AUDIOSTATE_RECORD or AUDIOSTATE_PLAY
    bool stalls;   // nothing moves for WAVE_STALL_MS; else the stream breaks
};

void PrintTo(const LostDeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int LOST_BOARD_CHUNKS = 20;

// A store with a board to play, or with the play head at its end to record,
// running the device of the case, which has moved three chunks.
struct RunningStore {
    explicit RunningStore(const LostDeviceCase& c) : store(200, backend)
    {
        // The driven device acknowledges no stop: the test's last one must not wait.
        store.waveRecorder().setStopTimeout(0ms);
        for (int f = 0; f < LOST_BOARD_CHUNKS; ++f)
            store.processChunk(chunkOfValue(static_cast<std::int16_t>(f)).data(), f);
        // Recording begins at frame 20, behind the last stored one, so the existing frames must
        // survive. Playing begins at frame 0.
        store.setState(c.state, c.state == AUDIOSTATE_RECORD ? LOST_BOARD_CHUNKS : 0);
        if (c.state == AUDIOSTATE_RECORD)
            backend.fillInput(3);
        else
            backend.completeOutput(3);
        // Lets the store take note of the three chunks before a test moves the clock or breaks the
        // stream.
        store.serviceBuffers();
    }
    bool running() { return store.waveRecorder().isActive() || store.wavePlayer().isActive(); }
    // Ends the device in the way the case asks for. The stall moves the backend's own clock, so it
    // takes no real time.
    void kill(const LostDeviceCase& c)
    {
        if (c.stalls)
            backend.advanceClock(WAVE_STALL_MS);
        else
            backend.failStreams();
    }

    // Declared before the store, which is built with a reference to it in the constructor. Members
    // are destroyed in reverse order, so the backend also outlives the store's last stop.
    test::ScriptedWaveBackend backend;
    AudioManager store;
};

class LostDeviceTest : public testing::TestWithParam<LostDeviceCase> {};

// The store gives the device up at its next service and keeps what came;
// the state stays until the transport stops it, and the news of the loss
// stays over that stop until the next one, or the next start.
TEST_P(LostDeviceTest, TheNextServiceClosesItAndKeepsWhatCame)
{
    const LostDeviceCase& c = GetParam();
    const AudioManager::LostDevice lost =
        c.state == AUDIOSTATE_RECORD ? AudioManager::LostDevice::Microphone : AudioManager::LostDevice::Speaker;
    RunningStore r(c);
    AudioManager& store = r.store;
    // One short of the limit: this service must leave the device running and report no loss.
    r.backend.advanceClock(WAVE_STALL_MS - 1);
    store.serviceBuffers();
    ASSERT_TRUE(r.running()) << "a device quiet for less than the limit is not gone";
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::None);

    // From here the device is lost, but the store learns of it only through the service on the
    // next line.
    r.kill(c);
    store.serviceBuffers();
    EXPECT_FALSE(r.running());
    EXPECT_FALSE(r.backend.hasInput() || r.backend.hasOutput()) << "the device was not closed";
    EXPECT_EQ(store.lostDevice(), lost);
    // The store closes the device without changing the state, so the caller can still see what was
    // under way.
    EXPECT_EQ(store.getState(), c.state);
    // The three chunks recorded before the loss are kept, giving 23 frames; playing leaves the 20
    // as they were.
    EXPECT_EQ(store.boardChunkCount(), LOST_BOARD_CHUNKS + (c.state == AUDIOSTATE_RECORD ? 3 : 0));
    for (int f = 0; f < LOST_BOARD_CHUNKS; ++f)
        EXPECT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(f))) << "frame " << f;

    // This is the stop by which the transport reacts to the loss, so the news has to outlast it.
    // The second stop below clears it.
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(store.lostDevice(), lost) << "the transport's stop took the news away";
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::None);

    // The next start has a working device again and hears of no loss.
    store.setState(c.state, store.boardChunkCount());
    // The loss belonged to the earlier stream, so a newly opened one runs.
    EXPECT_TRUE(r.running());
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::None);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, LostDeviceTest,
    testing::Values(LostDeviceCase{"MicrophoneStreamBreaks", AUDIOSTATE_RECORD, false},
                    LostDeviceCase{"MicrophoneStalls", AUDIOSTATE_RECORD, true},
                    LostDeviceCase{"SpeakerStreamBreaks", AUDIOSTATE_PLAY, false},
                    LostDeviceCase{"SpeakerStalls", AUDIOSTATE_PLAY, true}),
    [](const testing::TestParamInfo<LostDeviceCase>& info) { return info.param.name; });

// Only the recorder waits when it stops, for the callback's acknowledgement.
class LostMicrophoneTest : public testing::TestWithParam<LostDeviceCase> {};

// Stopping a microphone that is gone, before any service found it out, waits
// for nothing: the next R or P starts at once.
TEST_P(LostMicrophoneTest, StoppingItWaitsForNothing)
{
    const LostDeviceCase& c = GetParam();
    RunningStore r(c);
    r.store.waveRecorder().setStopTimeout(60s);  // a bound for a broken build, not a timing
    // No service follows, so the recorder has to find out during the stop itself that no
    // acknowledgement can come.
    r.kill(c);
    const auto before = std::chrono::steady_clock::now();
    r.store.setState(AUDIOSTATE_STOP, 0);
    // A hang on the handshake, not a timing: the bound is 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    EXPECT_FALSE(r.running());
    // A loss is reported when a service discovers it; here the stop came first, so there is
    // nothing to announce.
    EXPECT_EQ(r.store.lostDevice(), AudioManager::LostDevice::None) << "the lecturer stopped it";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, LostMicrophoneTest,
    testing::Values(LostDeviceCase{"StreamBreaks", AUDIOSTATE_RECORD, false},
                    LostDeviceCase{"Stalls", AUDIOSTATE_RECORD, true}),
    [](const testing::TestParamInfo<LostDeviceCase>& info) { return info.param.name; });

// Serviced every few chunks, as the tick does, the store always has more
// buffers ready than the device thread can fill before the next tick, so the
// device thread never allocates and no chunk is dropped.
TEST(WaveRecorderTest, ServicingKeepsBuffersReadyAheadOfALongRecording)
{
    constexpr int total = 300;
    test::ScriptedWaveBackend backend;
    AudioManager store(1000, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    for (int recorded = 0; recorded < total;) {
        store.serviceBuffers();
        // The highest chunk is an index, so one more than it is in use, and SPARE_CHUNKS must be
        // ready beyond that. With 60 spares and a highest chunk of 10, at least 71 must be
        // allocated.
        ASSERT_GE(store.getAllocatedChunks(), store.getHighestChunk() + SPARE_CHUNKS + 1)
            << "after " << recorded;
        // Remembered so that the check after the fill can show that the device's thread took ready
        // buffers and allocated none.
        const int allocated = store.getAllocatedChunks();
        ASSERT_EQ(backend.fillInput(3), 3);
        recorded += 3;
        ASSERT_EQ(store.getAllocatedChunks(), allocated);
    }
    store.setState(AUDIOSTATE_STOP, 0);

    ASSERT_EQ(store.boardChunkCount(), total);
    for (int f = 0; f < total; ++f)
        ASSERT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(f + 1))) << "frame " << f;
}

// The device thread records far beyond the ring and the 60 spare buffers while
// the interface thread services the store and reads its length and newest
// chunk, as the tick and a save during recording do.
TEST(WaveRecorderTest, RecordsWhileTheInterfaceThreadServicesTheStore)
{
    constexpr int total = 300;
    // Small against the ring: a batch may start before the previous one was requeued, which leaves
    // at most 20 of the 40 buffers waiting.
    constexpr int perTick = 10;
    test::ScriptedWaveBackend backend;
    AudioManager store(1000, backend);
    store.waveRecorder().setStopTimeout(1ms);
    store.setState(AUDIOSTATE_RECORD, 0);

    int seen = 0;
    for (int asked = 0; asked < total; asked += perTick) {
        // Returns at once, so the service and the reads below run while the device's thread is
        // storing chunks.
        backend.fillInputAsync(perTick);
        for (int turn = 0; turn < 3; ++turn) {
            store.serviceBuffers();
            const int length = store.boardChunkCount();
            // The length may grow between two reads but must not shrink.
            ASSERT_GE(length, seen);
            // What a save does while recording: every chunk below the length is whole.
            if (length > 0) {
                // The fills are numbered from 1, so the chunk at length - 1 holds the value
                // length. Checking its first and last sample shows that the length was raised only
                // after the whole chunk had been copied.
                const std::int16_t* last = store.getChunk(length - 1);
                ASSERT_EQ(last[0], length);
                ASSERT_EQ(last[CHUNK_SAMPLES - 1], length);
            }
            ASSERT_LE(store.getPosition(), total);
            seen = length;
            std::this_thread::yield();
        }
        // Finishes the batch before the next is asked for, so the recording cannot outrun the
        // servicing by more than the ring can hold.
        backend.waitForInput();
    }
    store.setState(AUDIOSTATE_STOP, 0);

    ASSERT_EQ(store.boardChunkCount(), total);
    for (int f = 0; f < total; ++f)
        ASSERT_TRUE(holdsValue(store.getChunk(f), static_cast<std::int16_t>(f + 1))) << "frame " << f;
}

// ---------------------------------------------------------------------------
// The store switching devices

struct StateCase {
    const char* name;
    int before;
    int after;
    // The transport calls made by the second state change alone.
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
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    // The first state starts at frame 3 and the second at 7, so a position left over from the
    // first would show.
    store.setState(c.before, 3);
    ASSERT_EQ(store.getState(), c.before);
    backend.takeCalls();

    store.setState(c.after, 7);
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), c.calls);
    EXPECT_EQ(store.getState(), c.after);
    // A stopped store has no position and reports -1, whatever frame was passed along with the
    // stop.
    EXPECT_EQ(store.getPosition(), c.after == AUDIOSTATE_STOP ? -1 : 7);
}

// All nine pairs of the three states. Where a device was running, its close comes before the next
// open, and that holds for a repeated state too: PlayToPlay closes the output and opens it anew.
// Stopping the input takes an in.stop after the reset, which the output has no counterpart for.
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
    // Scripted for both directions; the state decides which of them is opened.
    int openResult;
    // Matters to the recorder alone, whose input is started separately after it has opened.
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
    test::ScriptedWaveBackend backend;
    // The failing cases use a code that is not retried. The sleeps are not replaced here, so a
    // retryable code would bring in the pauses between attempts.
    backend.scriptOutputOpens({c.openResult});
    backend.scriptInputOpens({c.openResult});
    backend.setInputStartResult(c.startResult);
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(c.state, 50);
    EXPECT_EQ(store.getState(), c.state);
    EXPECT_EQ(store.getPosition(), c.position);
    store.serviceBuffers();
    // No buffer has completed, so servicing the store must not move the position.
    EXPECT_EQ(store.getPosition(), c.position);
}

// A running player has fetched up to 90 and reports 90 - 40 = 50. One that failed to open has
// fetched nothing, so its next chunk is still 50 and the position comes out as 10. The recorder
// reports its next chunk directly, which is 50 whether or not it started.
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
    // Takes the owning pointer by reference, so that an action can destroy the store as well as
    // call it.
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
    test::ScriptedWaveBackend backend;
    auto store = std::make_unique<AudioManager>(100, backend);
    store->waveRecorder().setStopTimeout(0ms);
    // Board 1 comes first and gets 2 - 1 = 1 chunk, then board 0 gets 2. This order leaves board 0
    // selected when the loops end.
    for (int board : {1, 0})
        for (int f = 0; f < 2 - board; ++f) {
            store->selectBoard(board);
            const auto chunk = chunkOfValue(static_cast<std::int16_t>(board + 1));
            // Passing the board's current length as the index appends the chunk.
            store->processChunk(chunk.data(), store->boardChunkCount());
        }
    store->setState(c.state, 0);
    backend.takeCalls();

    c.action(store);
    EXPECT_EQ(withoutBufferCalls(backend.takeCalls()), c.calls);
    EXPECT_FALSE(backend.hasOutput() || backend.hasInput());
    // The destroying actions leave the pointer empty, and then the backend's log and its closed
    // devices are all there is to check.
    if (store) {
        EXPECT_EQ(store->getState(), AUDIOSTATE_STOP);
        // Board 1's one chunk was stored ahead of board 0's, which puts the start of board 0's
        // segment at 1. Selecting the board again must not move it.
        EXPECT_EQ(store->getSegmentBase(), 1);
    }
}

// Selecting a board stops the device even when that board is already selected, and destroying the
// store shuts the device down by the same calls as an ordinary stop.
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
    test::ScriptedWaveBackend backend;
    AudioManager store(100, backend);
    store.waveRecorder().setStopTimeout(0ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_EQ(backend.fillInput(2), 2);
    // The device's thread may be adding chunks to the board at this moment, so the store refuses
    // to shorten it, says so by returning false and leaves both recorded chunks in place.
    EXPECT_FALSE(store.truncate(0));
    EXPECT_EQ(store.boardChunkCount(), 2);
}

}  // namespace
}  // namespace mirvane
