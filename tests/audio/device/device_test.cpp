// The player and recorder on PortAudio against a real sound server: a tone
// played from one lecture's board comes back through the null sink's monitor
// into another lecture's board.

#include "audio/audiomanager.h"
#include "audio/portaudiowavedevice.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"
#include "soundserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

// Under AddressSanitizer: the allocations of the sound libraries' plugins
// are recorded with whole stacks (the fast unwinder stops in libraries built
// without frame pointers), so that tests/lsan.supp can name the loader.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace mirvane {
namespace {

constexpr int STORE_CAPACITY = 400;
constexpr int TONE_CHUNKS = 30;  // 3 s
constexpr double TONE_HZ = 997.0;
constexpr double TONE_AMPLITUDE = 16000.0;
constexpr int SAMPLE_RATE = 22050;

// Notes on which thread the recorder delivers each chunk.
class ThreadNotingStore : public AudioManager {
public:
    ThreadNotingStore(int capacity, WaveBackend& backend)
        : AudioManager(capacity, backend), testThread(std::this_thread::get_id())
    {
    }
    void processChunk(const std::int16_t* samples, int index) override
    {
        if (std::this_thread::get_id() == testThread)
            onTestThread.fetch_add(1, std::memory_order_relaxed);
        else
            elsewhere.fetch_add(1, std::memory_order_relaxed);
        AudioManager::processChunk(samples, index);
    }

    const std::thread::id testThread;
    std::atomic<int> onTestThread{0};
    std::atomic<int> elsewhere{0};
};

std::vector<std::int16_t> tone(int chunks)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(chunks) * CHUNK_SAMPLES);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(
            std::lround(TONE_AMPLITUDE * std::sin(2 * std::numbers::pi * TONE_HZ * double(n) / SAMPLE_RATE)));
    return samples;
}

std::vector<std::int16_t> boardSound(AudioManager& store)
{
    std::vector<std::int16_t> samples;
    for (int f = 0; f < store.boardChunkCount(); ++f) {
        const std::int16_t* chunk = store.getChunk(f);
        samples.insert(samples.end(), chunk, chunk + CHUNK_SAMPLES);
    }
    return samples;
}

double rms(const std::int16_t* samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

void tick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(75));
}

class SoundServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new test::SoundServer;
        if (!server->start())
            skipReason = server->why();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << "no sound server: " << skipReason;
    }

    static test::SoundServer* server;
    static std::string skipReason;
};

test::SoundServer* SoundServerTest::server = nullptr;
std::string SoundServerTest::skipReason;

TEST_F(SoundServerTest, WhatOneLecturePlaysTheOtherRecordsOnTheDeviceThread)
{
    auto backend = makePortAudioBackend();
    AudioManager speaker(STORE_CAPACITY, *backend);
    ThreadNotingStore listener(STORE_CAPACITY, *backend);
    const std::vector<std::int16_t> played = tone(TONE_CHUNKS);
    for (int f = 0; f < TONE_CHUNKS; ++f)
        speaker.processChunk(played.data() + std::size_t(f) * CHUNK_SAMPLES, f);

    listener.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_TRUE(listener.waveRecorder().isActive()) << "the default input did not open";
    // The monitor's sound reaches us only some time after the input stream
    // connects, and what plays before then is lost: start the tone once the
    // first chunks are in. The bounds on the loops only guard against a
    // device that stops moving.
    for (int ticks = 0; ticks < 400 && listener.boardChunkCount() < 2; ++ticks) {
        tick();
        listener.serviceBuffers();
    }
    ASSERT_GE(listener.boardChunkCount(), 2) << "nothing arrives from the default input";
    const int lead = listener.boardChunkCount();
    speaker.setState(AUDIOSTATE_PLAY, 0);
    ASSERT_TRUE(speaker.wavePlayer().isActive()) << "the default output did not open";

    // Ticks as the program does until the tone and two seconds behind it,
    // for the latency of the way out and back, have been recorded.
    for (int ticks = 0; ticks < 400 && listener.boardChunkCount() < lead + TONE_CHUNKS + 20; ++ticks) {
        tick();
        speaker.serviceBuffers();
        listener.serviceBuffers();
    }
    EXPECT_GE(speaker.getPosition(), TONE_CHUNKS) << "playback stalled";
    speaker.setState(AUDIOSTATE_STOP, 0);
    const int deliveredBeforeStop = listener.elsewhere.load();
    listener.setState(AUDIOSTATE_STOP, 0);

    EXPECT_GT(deliveredBeforeStop, 0);
    EXPECT_EQ(listener.onTestThread.load(), 0) << "chunks delivered on the interface thread";
    EXPECT_EQ(listener.boardChunkCount(), listener.elsewhere.load());

    const std::vector<std::int16_t> recorded = boardSound(listener);
    // The tone lies somewhere behind the latency's silence: from its first
    // loud sample to its last, with a chunk cut off at each end for the fades.
    std::size_t first = 0;
    while (first < recorded.size() && std::abs(recorded[first]) < TONE_AMPLITUDE / 4)
        ++first;
    std::size_t last = recorded.size();
    while (last > first && std::abs(recorded[last - 1]) < TONE_AMPLITUDE / 4)
        --last;
    ASSERT_GT(last - first, std::size_t(TONE_CHUNKS - 2) * CHUNK_SAMPLES)
        << "recorded " << recorded.size() << " samples, tone found from " << first << " to " << last;
    EXPECT_LT(last - first, std::size_t(TONE_CHUNKS + 2) * CHUNK_SAMPLES);
    const std::size_t begin = first + CHUNK_SAMPLES;
    const std::size_t end = last - CHUNK_SAMPLES;

    // Level: every chunk's worth of the inside holds the tone at its level,
    // so no chunk went missing or came back silent.
    const double expected = TONE_AMPLITUDE / std::numbers::sqrt2;
    for (std::size_t at = begin; at + CHUNK_SAMPLES <= end; at += CHUNK_SAMPLES) {
        const double level = rms(recorded.data() + at, CHUNK_SAMPLES);
        ASSERT_NEAR(level, expected, expected * 0.1) << "at sample " << at;
    }

    // Pitch and continuity: rising zero crossings come every 22.05 samples,
    // and a chunk out of order or a gap would break one of the intervals.
    std::vector<std::size_t> rises;
    for (std::size_t i = begin + 1; i < end; ++i)
        if (recorded[i - 1] < 0 && recorded[i] >= 0)
            rises.push_back(i);
    ASSERT_GT(rises.size(), 2u);
    const double hz = double(rises.size() - 1) * SAMPLE_RATE / double(rises.back() - rises.front());
    EXPECT_NEAR(hz, TONE_HZ, 5.0);
    for (std::size_t k = 1; k < rises.size(); ++k) {
        const std::size_t interval = rises[k] - rises[k - 1];
        ASSERT_TRUE(interval == 22 || interval == 23) << interval << " samples at " << rises[k];
    }
}

// Without any sound server the default devices are missing: opening fails at
// once with a code that is not worth retrying.
TEST(NoSoundServer, OpeningFailsWithoutRetries)
{
    const std::string dir = test::makeTempDir();
    ASSERT_FALSE(dir.empty());
    // Only the pulse plugin's devices, so a sound card on the machine cannot
    // stand in for the missing server.
    ASSERT_TRUE(test::writeFile(dir + "/asound.conf", test::alsaPulseConfig()));
    ASSERT_TRUE(test::writeFile(dir + "/client.conf", "autospawn = no\n"));
    ::setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + dir + "/nobody-listens").c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    auto backend = makePortAudioBackend();
    AudioManager store(STORE_CAPACITY, *backend);
    int pauses = 0;
    store.wavePlayer().setSleep([&](int) { ++pauses; });
    store.waveRecorder().setSleep([&](int) { ++pauses; });
    EXPECT_EQ(store.wavePlayer().start(0), WAVE_ERR_NO_DEVICE);
    EXPECT_EQ(store.waveRecorder().start(0), WAVE_ERR_NO_DEVICE);
    EXPECT_EQ(pauses, 0);
    EXPECT_FALSE(store.wavePlayer().isActive());
    EXPECT_FALSE(store.waveRecorder().isActive());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace mirvane
