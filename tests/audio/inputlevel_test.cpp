// The microphone's level and warnings as the status bar shows them, worked
// out from the store at each tick while the simulated input fills buffers on
// its own thread.

#include "tests/support/audio/scriptedwavebackend.h"

#include "audio/audiomanager.h"
#include "audio/inputlevel.h"
#include "audio/nullwavedevice.h"
#include "audio/simulatedwavebackend.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

using Show = InputLevel::Show;

std::vector<std::int16_t> chunkPeakingAt(std::int16_t sample, int at = 1000)
{
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 0);
    chunk[static_cast<std::size_t>(at)] = sample;
    return chunk;
}

const std::vector<std::int16_t> SILENCE(CHUNK_SAMPLES, 0);

// A lecture's store on the driven device, and the meter watching it.
struct Metered {
    test::ScriptedWaveBackend backend;
    AudioManager store{400, backend};
    InputLevel meter;

    // Nothing fills once the test stops filling, so no buffer could carry
    // the stop's acknowledgement.
    Metered() { store.waveRecorder().setStopTimeout(std::chrono::milliseconds(0)); }

    // What the heartbeat does: buffers back to the device, then the pane.
    void tick()
    {
        store.serviceBuffers();
        meter.update(store);
    }
    void record() { store.setState(AUDIOSTATE_RECORD, store.boardChunkCount()); }
    void fill(int count, const std::vector<std::int16_t>& samples)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(backend.fillInput(1, samples), 1);
            store.serviceBuffers();
        }
    }
};

TEST(InputLevelScaleTest, DecibelsBelowFullScaleFromTheFloorToZero)
{
    struct Row {
        int peak;
        int db;
    };
    const Row rows[] = {
        {0, InputLevel::FLOOR_DB}, {1, InputLevel::FLOOR_DB}, {32, InputLevel::FLOOR_DB},
        {33, -60},                 {328, -40},                {3277, -20},
        {16384, -6},               {32767, 0},                {32768, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(InputLevel::decibels(r.peak), r.db) << "peak " << r.peak;
}

TEST(InputLevelScaleTest, ChunkPeakIsTheLargestMagnitudeAnywhereInTheChunk)
{
    EXPECT_EQ(InputLevel::chunkPeak(SILENCE.data()), 0);
    EXPECT_EQ(InputLevel::chunkPeak(chunkPeakingAt(-32768).data()), 32768);
    EXPECT_EQ(InputLevel::chunkPeak(chunkPeakingAt(7, 0).data()), 7);
    EXPECT_EQ(InputLevel::chunkPeak(chunkPeakingAt(-9, CHUNK_SAMPLES - 1).data()), 9);
}

TEST(InputLevelTest, ThePeakIsOfTheChunksSinceThePreviousTickAndHeldWhenNoneCame)
{
    Metered m;
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);
    m.record();
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level);
    EXPECT_EQ(m.meter.peak(), 0);

    m.fill(1, chunkPeakingAt(1000));
    m.fill(1, chunkPeakingAt(-20000));
    m.tick();
    EXPECT_EQ(m.meter.peak(), 20000);
    m.tick();
    EXPECT_EQ(m.meter.peak(), 20000) << "a tick between two chunks keeps the level";
    m.fill(1, chunkPeakingAt(500));
    m.tick();
    EXPECT_EQ(m.meter.peak(), 500) << "the loud chunk belongs to an earlier tick";
    EXPECT_EQ(m.meter.show(), Show::Level);

    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);
    EXPECT_EQ(m.meter.peak(), 0);
}

TEST(InputLevelTest, SilentAfterExactlyThirtyZeroChunksInARowAcrossTicks)
{
    Metered m;
    m.record();
    m.tick();
    m.fill(2, chunkPeakingAt(300));
    // 29 silent chunks, a few per tick.
    for (int filled = 0; filled < 29; filled += 3) {
        m.fill(filled + 3 <= 29 ? 3 : 29 - filled, SILENCE);
        m.tick();
        EXPECT_EQ(m.meter.show(), Show::Level) << "after " << m.meter.silentRun();
    }
    EXPECT_EQ(m.meter.silentRun(), 29);
    m.fill(1, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Silent);
    EXPECT_EQ(m.meter.silentRun(), 30);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Silent) << "no new chunk changes nothing";

    // One sample of sound ends the warning, and the count starts again.
    m.fill(1, chunkPeakingAt(1, 2204));
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level);
    EXPECT_EQ(m.meter.silentRun(), 0);
    EXPECT_EQ(m.meter.peak(), 1);
    m.fill(29, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level);
    m.fill(1, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Silent);
}

TEST(InputLevelTest, SoundInTheSameTickAsTheThirtiethZeroChunkKeepsTheLevel)
{
    Metered m;
    m.record();
    m.tick();
    m.fill(30, SILENCE);
    m.fill(1, chunkPeakingAt(4000));
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level);
    EXPECT_EQ(m.meter.peak(), 4000);
}

// The first tick after R may come after several chunks; and a second
// recording at the board's end must not read the chunks of the first.
TEST(InputLevelTest, OnlyChunksOfThisRecordingCountFromItsFirstOne)
{
    Metered m;
    m.record();
    m.fill(30, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Silent) << "chunks before the first tick are part of the recording";
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();

    m.store.selectBoard(1);
    m.record();
    m.fill(3, chunkPeakingAt(9000));
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.store.selectBoard(0);
    m.tick();
    ASSERT_EQ(m.store.boardChunkCount(), 30);
    m.record();
    m.fill(29, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level) << "the earlier silence is not counted again";
    EXPECT_EQ(m.meter.peak(), 0) << "board 1's sound lies before this segment and is not read";
    m.fill(1, SILENCE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Silent);
}

TEST(InputLevelTest, AFailedStartWarnsUntilTheNextRecordOrPlay)
{
    Metered m;
    m.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    m.record();
    ASSERT_EQ(m.store.waveRecorder().lastStartResult(), WAVE_ERR_NO_DEVICE);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::NoMicrophone);
    // The transport gives up; the warning tells why it stopped.
    m.store.setState(AUDIOSTATE_STOP, 0);
    for (int i = 0; i < 3; ++i) {
        m.tick();
        EXPECT_EQ(m.meter.show(), Show::NoMicrophone);
    }

    // R that opens: the level instead.
    m.record();
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Level);
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);

    // R failing again, then P.
    m.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    m.record();
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::NoMicrophone) << "stopped before the tick saw it";
    m.store.setState(AUDIOSTATE_PLAY, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);

    // A P whose output does not open either, stopped before the tick (as on an
    // empty board, or a machine without sound): the warning was seen all the same.
    m.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    m.record();
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    ASSERT_EQ(m.meter.show(), Show::NoMicrophone);
    m.backend.scriptOutputOpens({WAVE_ERR_NO_DEVICE});
    m.store.setState(AUDIOSTATE_PLAY, 0);
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::Nothing);

    // R failing after that P warns again.
    m.store.setState(AUDIOSTATE_PLAY, 0);
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    m.record();
    m.store.setState(AUDIOSTATE_STOP, 0);
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::NoMicrophone);
}

TEST(InputLevelTest, AnInputThatOpensButDoesNotStartIsNoMicrophoneEither)
{
    Metered m;
    m.backend.setInputStartResult(WAVE_ERR_FAILED);
    m.record();
    m.tick();
    EXPECT_EQ(m.meter.show(), Show::NoMicrophone);
}

TEST(InputLevelTest, WithoutAnySoundDevicePlayStillEndsTheWarning)
{
    AudioManager store(100, nullWaveBackend());
    store.waveRecorder().setSleep([](int) {});
    store.wavePlayer().setSleep([](int) {});
    InputLevel meter;
    store.setState(AUDIOSTATE_RECORD, 0);
    meter.update(store);
    EXPECT_EQ(meter.show(), Show::NoMicrophone);
    store.setState(AUDIOSTATE_PLAY, 0);
    meter.update(store);
    EXPECT_EQ(meter.show(), Show::Nothing);
}

// The heartbeat moves to another lecture: the meter follows that one, and a
// warning about the first does not come back with it.
TEST(InputLevelTest, AnotherLecturesStoreStartsAfresh)
{
    Metered a;
    Metered b;
    InputLevel meter;
    a.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    a.record();
    meter.update(a.store);
    EXPECT_EQ(meter.show(), Show::NoMicrophone);

    b.record();
    b.fill(2, chunkPeakingAt(700));
    meter.update(b.store);
    EXPECT_EQ(meter.show(), Show::Level);
    EXPECT_EQ(meter.peak(), 700);

    meter.update(a.store);
    EXPECT_EQ(meter.show(), Show::Nothing) << "lecture A's failed R was seen already";

    // B recorded on while the meter watched A: only chunks from now on count.
    b.fill(3, SILENCE);
    meter.update(b.store);
    EXPECT_EQ(meter.show(), Show::Level);
    EXPECT_EQ(meter.peak(), 0);
    b.fill(29, SILENCE);
    meter.update(b.store);
    EXPECT_EQ(meter.show(), Show::Level) << "the 3 chunks before the meter came back are not counted";
    b.fill(1, SILENCE);
    meter.update(b.store);
    EXPECT_EQ(meter.show(), Show::Silent);

    meter.reset();
    EXPECT_EQ(meter.show(), Show::Nothing);
    b.store.setState(AUDIOSTATE_STOP, 0);
}


TEST(SimulatedSilenceTest, TheSettingNamesSilenceOrKeepsTheTone)
{
    using Input = SimulatedWaveBackend::Input;
    EXPECT_EQ(SimulatedWaveBackend::inputNamed("silence"), Input::Silence);
    for (const char* other : {"", "tone", "Silence", "silent"})
        EXPECT_EQ(SimulatedWaveBackend::inputNamed(other), Input::Tone) << '"' << other << '"';
    EXPECT_EQ(SimulatedWaveBackend::inputNamed(nullptr), Input::Tone);
}

// The realtime clock with a muted input: what a lecturer with the microphone
// switched off would see after 3 s.
TEST(SimulatedSilenceTest, RealtimeSilenceIsRecordedAsZerosAndWarnedAbout)
{
    SimulatedWaveBackend backend(SimulatedWaveBackend::Input::Silence);
    AudioManager store(200, backend);
    InputLevel meter;
    store.setState(AUDIOSTATE_RECORD, 0);
    // Bounded against a hang only: 30 chunks take 3 s of the device's clock.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (meter.show() != Show::Silent && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(75));
        store.serviceBuffers();
        meter.update(store);
        ASSERT_NE(meter.show(), Show::NoMicrophone);
    }
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(meter.show(), Show::Silent);
    ASSERT_GE(store.boardChunkCount(), InputLevel::SILENT_CHUNKS);
    for (int f = 0; f < store.boardChunkCount(); ++f)
        EXPECT_EQ(InputLevel::chunkPeak(store.getChunk(f)), 0) << "frame " << f;
}

}  // namespace
}  // namespace mirvane
