// Which backend MIRVANE_AUDIO names, what the program does on a machine
// without sound, and the simulated device keeping time on its own.

#include "tests/support/audio/scriptedwavebackend.h"

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "audio/simulatedwavebackend.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <cstring>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace mirvane {
namespace {

TEST(WaveBackendChoiceTest, EachNameHasItsBackendOnePerProcess)
{
    EXPECT_EQ(&waveBackendNamed("none"), &nullWaveBackend());

    WaveBackend& named = waveBackendNamed("simulated");
    const auto* simulated = dynamic_cast<const SimulatedWaveBackend*>(&named);
    ASSERT_NE(simulated, nullptr) << "the simulated device that keeps time on its own";
    EXPECT_EQ(&waveBackendNamed("simulated"), &named) << "one per process";

    WaveBackend& pulse = waveBackendNamed("pulse");
    WaveBackend& portAudio = waveBackendNamed("portaudio");
    WaveBackend& automatic = waveBackendNamed(nullptr);
    EXPECT_EQ(&waveBackendNamed("pulse"), &pulse);
    EXPECT_EQ(&waveBackendNamed("portaudio"), &portAudio);
    EXPECT_EQ(&waveBackendNamed(""), &automatic) << "empty is unset";
    const WaveBackend* all[] = {&pulse, &portAudio, &automatic, &named, &nullWaveBackend()};
    for (const WaveBackend* a : all)
        EXPECT_EQ(std::count(std::begin(all), std::end(all), a), 1);
    // The devices each makes are told apart by the device tests, which have
    // a sound server to open them on.
}

TEST(WaveBackendChoiceTest, AnUnknownNameIsAnErrorThatListsTheChoices)
{
    for (const char* known : {"pulse", "portaudio", "simulated", "none", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(waveBackendSettingError(known), "") << (known ? known : "(unset)");
    for (const char* unknown : {"foo", "bogus", "Simulated", "NONE", " pulse", "alsa"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(waveBackendSettingError(unknown),
                  std::string("MIRVANE_AUDIO=") + unknown
                      + ": unknown sound backend; use pulse, portaudio, simulated or none");
        // Should a library caller go on regardless, it gets no sound rather than a guess.
        EXPECT_EQ(&waveBackendNamed(unknown), &nullWaveBackend());
    }
}

struct NoSoundCase {
    const char* name;
    int state;
    int position;  // started at 5
};

void PrintTo(const NoSoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoSoundDeviceTest : public testing::TestWithParam<NoSoundCase> {};

// MIRVANE_AUDIO=none: the state follows the keys, the position stands still,
// and nothing waits for a device that is not there.
TEST_P(NoSoundDeviceTest, StateChangesAndThePositionStandsStill)
{
    const NoSoundCase& c = GetParam();
    AudioManager store(100, waveBackendNamed("none"));
    std::vector<int> pauses;
    store.wavePlayer().setSleep([&](int ms) { pauses.push_back(ms); });
    store.waveRecorder().setSleep([&](int ms) { pauses.push_back(ms); });
    const int opened = c.state == AUDIOSTATE_PLAY ? store.wavePlayer().start(5) : store.waveRecorder().start(5);
    EXPECT_EQ(opened, WAVE_ERR_NO_DEVICE);

    store.setState(c.state, 5);
    EXPECT_EQ(store.getState(), c.state);
    EXPECT_FALSE(store.wavePlayer().isActive() || store.waveRecorder().isActive());
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(store.getPosition(), c.position) << "tick " << tick;
        store.serviceBuffers();
    }
    EXPECT_TRUE(pauses.empty());
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(store.getState(), AUDIOSTATE_STOP);
    EXPECT_EQ(store.getPosition(), -1);
    EXPECT_EQ(store.boardChunkCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, NoSoundDeviceTest,
    testing::Values(NoSoundCase{"Play", AUDIOSTATE_PLAY, 5 - WAVE_BUFFER_COUNT},
                    NoSoundCase{"Record", AUDIOSTATE_RECORD, 5}),
    [](const testing::TestParamInfo<NoSoundCase>& info) { return info.param.name; });

// Services the store the way the heartbeat does until done() holds. The bound
// only ends a broken build; nothing here measures time.
bool tickUntil(AudioManager& store, const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        store.serviceBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(RealtimeSimulationTest, RecordsASteadyToneAndPlaysItBack)
{
    // The program's clock and tone, on devices whose going the test can see.
    test::ScriptedWaveBackend backend(test::ScriptedWaveBackend::Mode::Realtime);
    AudioManager store(200, backend);
    store.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_TRUE(tickUntil(store, [&] { return store.getPosition() >= 3; }));
    store.setState(AUDIOSTATE_STOP, 0);

    const int length = store.boardChunkCount();
    ASSERT_GE(length, 3);
    const std::vector<std::int16_t> tone = SimulatedWaveBackend::inputChunk(SimulatedWaveBackend::Input::Tone);
    for (int f = 0; f < length; ++f)
        EXPECT_EQ(std::memcmp(store.getChunk(f), tone.data(), CHUNK_BYTES), 0) << "frame " << f;

    store.setState(AUDIOSTATE_PLAY, 0);
    ASSERT_EQ(store.getPosition(), 0);
    ASSERT_TRUE(tickUntil(store, [&] { return store.getPosition() >= 2; }));
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_FALSE(backend.hasOutput() || backend.hasInput());
}

}  // namespace
}  // namespace mirvane
