// The player and recorder against a real sound server with a stand-in
// microphone and sound card (soundserver.h), directly through libpulse and
// through PortAudio and ALSA's pulse plugin; and how the backend is chosen
// when a server is there, is not, or comes up later.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "audio/portaudiowavedevice.h"
#include "audio/pulsewavedevice.h"
#include "audio/simulatedwavebackend.h"
#include "audio/wavebackend.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"
#include "soundserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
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

using test::Clock;
using namespace std::chrono_literals;

constexpr int STORE_CAPACITY = 400;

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

std::vector<std::int16_t> boardSound(AudioManager& store)
{
    std::vector<std::int16_t> samples;
    for (int f = 0; f < store.boardChunkCount(); ++f) {
        const std::int16_t* chunk = store.getChunk(f);
        samples.insert(samples.end(), chunk, chunk + CHUNK_SAMPLES);
    }
    return samples;
}

// Services the store as the heartbeat does, every `every`, until done()
// holds. The deadline only ends a test whose device stopped moving.
bool serviceUntil(AudioManager& store, const std::function<bool()>& done, Clock::duration every = 75ms)
{
    const auto giveUp = Clock::now() + 30s;
    while (!done()) {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(every);
        store.serviceBuffers();
    }
    return true;
}

// The board the card must play: every sample tells its place, none is 0
// (the card's silence).
std::int16_t boardSample(std::size_t n)
{
    return static_cast<std::int16_t>(1 + n % 30000);
}

struct BackendCase {
    const char* name;
    std::function<std::unique_ptr<WaveBackend>()> make;
    // Whether recording from a stalled microphone leaves the process idle.
    // Not so through PortAudio and ALSA's pulse plugin: PortAudio's ALSA
    // thread polls the plugin, which says there is something to read and then
    // that there is not, and goes round again at full speed. Printed, not bound.
    bool idleWhenStalled;
    // Sound after R that may be missing from the recording. The server's own
    // stream starts within a chunk; PortAudio opens ALSA's pulse plugin at R,
    // which takes 60 to 130 ms on an idle machine before the first sample.
    int lostAfterRChunks;
};

// Under AddressSanitizer every allocation records a whole stack (see
// __asan_default_options above), and opening ALSA's plugin allocates a lot:
// the start is checked for losing seconds, not tenths.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SLOW_BUILD_FACTOR = 5;
#else
constexpr int SLOW_BUILD_FACTOR = 1;
#endif

void PrintTo(const BackendCase& c, std::ostream* os)
{
    *os << c.name;
}

const BackendCase BACKENDS[] = {
    {"Pulse", [] { return makePulseBackend(); }, true, 1},
    {"PortAudio", [] { return makePortAudioBackend(); }, false, 2},
};

std::string caseName(const testing::TestParamInfo<BackendCase>& info)
{
    return info.param.name;
}

// One server for all tests of the program that need one running.
test::SoundServer* sharedServer = nullptr;
std::string sharedSkipReason;

void startSharedServer()
{
    if (sharedServer)
        return;
    sharedServer = new test::SoundServer;
    if (!sharedServer->start())
        sharedSkipReason = sharedServer->why();
}

void stopSharedServer()
{
    delete sharedServer;
    sharedServer = nullptr;
    sharedSkipReason.clear();
}

// Skips where the machine has no server, fails where it has one that did not start.
#define REQUIRE_SHARED_SERVER()                                                        \
    do {                                                                               \
        if (!sharedSkipReason.empty()) {                                               \
            if (!test::SoundServer::available())                                       \
                GTEST_SKIP() << "no sound server: " << sharedSkipReason;               \
            FAIL() << "the sound server did not start: " << sharedSkipReason;          \
        }                                                                              \
        sharedServer->useEnvironment();                                                \
    } while (false)

class SoundServerTest : public testing::TestWithParam<BackendCase> {
protected:
    static void SetUpTestSuite() { startSharedServer(); }
    static void TearDownTestSuite() { stopSharedServer(); }
    void SetUp() override
    {
        REQUIRE_SHARED_SERVER();
        server = sharedServer;
        backend = GetParam().make();
    }

    test::SoundServer* server = nullptr;
    std::unique_ptr<WaveBackend> backend;
};

// What the microphone hears from R on is stored gapless and in order, on the
// device's thread, and hardly anything of it is lost at the start.
TEST_P(SoundServerTest, RecordsTheMicrophoneGaplessFromTheMomentOfR)
{
    constexpr int CHUNKS = 25;
    ThreadNotingStore store(STORE_CAPACITY, *backend);
    // The feed is running already, as a microphone's is when R is given.
    std::this_thread::sleep_for(300ms);
    const std::int64_t fedAtR = server->feedIndexNow();
    const auto r = Clock::now();
    store.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_TRUE(store.waveRecorder().isActive()) << "the default input did not open";
    Clock::time_point firstChunk{};
    ASSERT_TRUE(serviceUntil(
        store,
        [&] {
            if (store.boardChunkCount() == 0)
                return false;
            firstChunk = Clock::now();
            return true;
        },
        1ms))
        << "nothing recorded";
    ASSERT_TRUE(serviceUntil(store, [&] { return store.boardChunkCount() >= CHUNKS; }))
        << "recorded only " << store.boardChunkCount() << " chunks";
    const int deliveredBeforeStop = store.elsewhere.load();
    store.setState(AUDIOSTATE_STOP, 0);

    EXPECT_GT(deliveredBeforeStop, 0);
    EXPECT_EQ(store.onTestThread.load(), 0) << "chunks delivered on the interface thread";
    EXPECT_EQ(store.boardChunkCount(), store.elsewhere.load());

    const std::vector<std::int16_t> recorded = boardSound(store);
    ASSERT_GE(recorded.size(), std::size_t(CHUNKS) * CHUNK_SAMPLES);
    // Where in the feed the first stored sample lies, relative to the sample
    // being fed at R (the signal repeats every 65536 samples; 3 s).
    const auto late = static_cast<std::int16_t>(static_cast<std::uint16_t>(recorded[0])
                                                - static_cast<std::uint16_t>(test::fedSample(fedAtR)));
    // Figures for comparing the backends, no bound of their own.
    std::printf("%s: the recording begins %.1f ms of sound after R; its first chunk is stored %lld ms after R\n",
                GetParam().name, late * 1000.0 / 22050,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(firstChunk - r).count()));
    EXPECT_LE(late, GetParam().lostAfterRChunks * SLOW_BUILD_FACTOR * CHUNK_SAMPLES) << "samples lost after R";
    EXPECT_GE(late, -CHUNK_SAMPLES) << "samples from before R";
    for (std::size_t i = 1; i < recorded.size(); ++i)
        ASSERT_EQ(static_cast<std::uint16_t>(recorded[i] - recorded[i - 1]), 1u)
            << "gap or disorder at sample " << i << " of " << recorded.size();
}

double processCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A microphone that delivers nothing must not set anything spinning: the
// device's thread waits for sound, the tick finds nothing to do, and the
// stop still comes back. The CPU time of the whole process is printed; the
// bound is only against a busy loop.
TEST_P(SoundServerTest, AStalledMicrophoneCostsNoBusyLoop)
{
    AudioManager store(STORE_CAPACITY, *backend);
    struct Resume {
        test::SoundServer* s;
        ~Resume() { s->setFeeding(true); }
    } resume{server};
    server->setFeeding(false);
    // Whatever the pipe held drains first.
    std::this_thread::sleep_for(300ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_TRUE(store.waveRecorder().isActive()) << "the default input did not open";
    std::this_thread::sleep_for(300ms);
    const int before = store.boardChunkCount();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    while (Clock::now() - wallBefore < 2s) {
        std::this_thread::sleep_for(75ms);
        store.serviceBuffers();
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const int recorded = store.boardChunkCount() - before;
    store.setState(AUDIOSTATE_STOP, 0);
    std::printf("%s: %.1f%% of a core over %.1f s of a stalled microphone (%d chunks came)\n", GetParam().name,
                100 * cpu / wall, wall, recorded);
    if (GetParam().idleWhenStalled) {
        EXPECT_LT(cpu / wall, 0.3);
    }
    EXPECT_LE(recorded, 1) << "chunks came from a microphone that delivers nothing";
}

// How playToTheEnd plays its board.
struct Playback {
    int chunks = 20;
    // With k > 0 the position also says which chunk the card plays, from
    // chunk k on; before it the offsets are only printed.
    int positionFrom = 0;
    // How long the interface thread is kept from running (a busy machine)
    // between queueing the first buffer and the second: much less than the
    // first one lasts, so a card that plays in real time has no gap to show.
    Clock::duration heldUpAfterFirst = 0ms;
};

// A store whose interface thread is held up once, as it asks for chunk 1.
class HeldUpStore : public AudioManager {
public:
    HeldUpStore(int capacity, WaveBackend& backend, Clock::duration pause)
        : AudioManager(capacity, backend), pause(pause)
    {
    }
    const std::int16_t* getChunk(int index) override
    {
        if (index == 1 && pause > 0ms) {
            std::this_thread::sleep_for(pause);
            pause = 0ms;
        }
        return AudioManager::getChunk(index);
    }

private:
    Clock::duration pause;
};

// A board of numbered samples played to its end as the view does: stopped
// once the position reaches the board's length. The card plays every sample
// in order, the last tenth too, with nothing in between.
void playToTheEnd(WaveBackend& backend, test::SoundServer& server, const Playback& play)
{
    const int chunks = play.chunks;
    const int positionFrom = play.positionFrom;
    HeldUpStore store(STORE_CAPACITY, backend, play.heldUpAfterFirst);
    std::vector<std::int16_t> board(std::size_t(chunks) * CHUNK_SAMPLES);
    for (std::size_t n = 0; n < board.size(); ++n)
        board[n] = boardSample(n);
    for (int f = 0; f < chunks; ++f)
        store.processChunk(board.data() + std::size_t(f) * CHUNK_SAMPLES, f);

    const std::size_t drainedBefore = server.drained().samples.size();
    store.setState(AUDIOSTATE_PLAY, 0);
    ASSERT_TRUE(store.wavePlayer().isActive()) << "the default output did not open";
    // When the position first showed each chunk; polled often, serviced as the tick does.
    std::vector<Clock::time_point> shownAt(chunks + 1);
    int shown = store.getPosition();
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(serviceUntil(
        store,
        [&] {
            const int p = std::min(store.getPosition(), chunks);
            for (int k = shown + 1; k <= p; ++k)
                shownAt[k] = Clock::now();
            shown = std::max(shown, p);
            return p >= chunks;
        },
        2ms))
        << "playback stalled at " << shown;
    store.setState(AUDIOSTATE_STOP, 0);
    // What the card still holds drains in its own time (a bounded wait).
    std::this_thread::sleep_for(300ms);

    const test::SoundServer::Drained card = server.drained();
    std::size_t start = drainedBefore;
    while (start < card.samples.size() && card.samples[start] == 0)
        ++start;
    ASSERT_LT(start, card.samples.size()) << "nothing reached the card";
    std::size_t heard = 0;
    while (heard < board.size() && start + heard < card.samples.size()
           && card.samples[start + heard] == board[heard])
        ++heard;
    std::size_t zeros = 0;
    while (start + heard + zeros < card.samples.size() && card.samples[start + heard + zeros] == 0)
        ++zeros;
    ASSERT_EQ(heard, board.size()) << "the card played the board in order only up to sample " << heard
                                   << " (chunk " << heard / CHUNK_SAMPLES << "), then " << zeros
                                   << " samples of silence";
    if (positionFrom <= 0)
        return;

    // The position becomes k when chunk k - 1 has been heard, which is when
    // the card takes chunk k's first sample (for the last, the sample after
    // the board's last, which the stop may keep from the card).
    for (int k = 1; k <= chunks; ++k) {
        const auto cardAt = card.timeOf(start + std::size_t(k) * CHUNK_SAMPLES - (k == chunks ? 1 : 0));
        const auto off = std::chrono::duration_cast<std::chrono::milliseconds>(shownAt[k] - cardAt);
        if (k < positionFrom)
            std::printf("position %d shown %lld ms after the card played it\n", k,
                        static_cast<long long>(off.count()));
        else
            EXPECT_LE(std::abs(off.count()), 30) << "position " << k << " shown " << off.count()
                                                 << " ms after the card played it";
    }
}

TEST_P(SoundServerTest, PlaysEverySampleOfTheBoardInOrder)
{
    playToTheEnd(*backend, *server, {});
}

// Longer than the ring's 4 s, so most of it goes out in buffers refilled
// while the card played the ones before them; and the start is held up as
// on a busy machine. A device that starts with the first buffer must not run
// dry before the second, however much its host takes in at the start.
TEST_P(SoundServerTest, PlaysEverySampleOfALongBoardThoughThePrimingIsHeldUp)
{
    playToTheEnd(*backend, *server, {.chunks = 60, .heldUpAfterFirst = 30ms});
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundServerTest, testing::ValuesIn(BACKENDS), caseName);

// The microphone or the whole server goes away 2 s into a recording, or the
// server 1.3 s into playback. Each test has a server of its own, since it
// kills it.
class LostDeviceTest : public testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override
    {
        if (!server.start()) {
            if (!test::SoundServer::available())
                GTEST_SKIP() << "no sound server: " << server.why();
            FAIL() << "the sound server did not start: " << server.why();
        }
        backend = GetParam().make();
    }
    void restartServer()
    {
        ASSERT_TRUE(server.start()) << "the second server did not start: " << server.why();
    }
    // Services the store as the tick does until the device has been given
    // up; the milliseconds that took, or -1 if it never was.
    long long msUntilGivenUp(AudioManager& store, Clock::time_point since)
    {
        const bool gone = serviceUntil(store, [&] {
            return !store.waveRecorder().isActive() && !store.wavePlayer().isActive();
        });
        if (!gone)
            return -1;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    }

    test::SoundServer server;
    std::unique_ptr<WaveBackend> backend;
};

// How many samples into the feed the first stored one lies, counted from the
// one being fed when the recording was asked for (the signal repeats every 3 s).
int samplesLate(std::int16_t first, std::int64_t fedAtR)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(first)
                                     - static_cast<std::uint16_t>(test::fedSample(fedAtR)));
}

bool gapless(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    for (std::size_t i = from + 1; i < to; ++i)
        if (static_cast<std::uint16_t>(samples[i] - samples[i - 1]) != 1u)
            return false;
    return true;
}

enum class Loss { ServerKilled, MicrophoneStalls };

// Records 2 s, loses the microphone, and records again once it is back: the
// loss is found within a second or so of the last sound, the 2 s are kept,
// and the new recording begins with the sound of the moment of R, since R
// waits for nothing of the dead device.
void loseTheMicrophoneAndRecordAgain(AudioManager& store, test::SoundServer& server, Loss loss,
                                     const std::function<void()>& restart, const BackendCase& c)
{
    std::this_thread::sleep_for(300ms);
    store.setState(AUDIOSTATE_RECORD, 0);
    ASSERT_TRUE(store.waveRecorder().isActive()) << "the default input did not open";
    ASSERT_TRUE(serviceUntil(store, [&] { return store.boardChunkCount() >= 20; }));
    const auto lostAt = Clock::now();
    if (loss == Loss::ServerKilled)
        server.kill();
    else
        server.setFeeding(false);
    const bool gone = serviceUntil(store, [&] { return !store.waveRecorder().isActive(); });
    const auto foundAt = Clock::now();
    ASSERT_TRUE(gone) << "the recorder never found its microphone gone";
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::Microphone);
    EXPECT_EQ(store.getState(), AUDIOSTATE_RECORD) << "until the transport stops it";
    const int kept = store.boardChunkCount();
    std::printf("%s: the recorder gave up %lld ms after the microphone went; %d chunks kept\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(foundAt - lostAt).count()),
                kept);
    EXPECT_GE(kept, 20);
    EXPECT_LE(kept, 20 + 12) << "more was kept than the microphone gave before it went";
    const std::vector<std::int16_t> before = boardSound(store);
    EXPECT_TRUE(gapless(before, 0, before.size())) << "the recording up to the loss has a gap";
    // The view's tick stops the transport.
    store.setState(AUDIOSTATE_STOP, 0);

    if (loss == Loss::ServerKilled)
        restart();
    else
        server.setFeeding(true);
    std::this_thread::sleep_for(300ms);
    const std::int64_t fedAtR = server.feedIndexNow();
    const auto r = Clock::now();
    store.setState(AUDIOSTATE_STOP, 0);  // R passes through Stop
    store.setState(AUDIOSTATE_RECORD, kept);
    const auto started = Clock::now();
    ASSERT_TRUE(store.waveRecorder().isActive()) << "the input did not open again";
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::None);
    ASSERT_TRUE(serviceUntil(store, [&] { return store.boardChunkCount() >= kept + 10; }));
    store.setState(AUDIOSTATE_STOP, 0);
    const std::vector<std::int16_t> after = boardSound(store);
    const std::size_t from = std::size_t(kept) * CHUNK_SAMPLES;
    const int late = samplesLate(after[from], fedAtR);
    std::printf("%s: R took %lld ms; the new recording begins %.1f ms of sound after R\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(started - r).count()),
                late * 1000.0 / 22050);
    EXPECT_LE(late, c.lostAfterRChunks * SLOW_BUILD_FACTOR * CHUNK_SAMPLES) << "samples lost after R";
    EXPECT_GE(late, -CHUNK_SAMPLES) << "samples from before R";
    EXPECT_TRUE(gapless(after, from, after.size())) << "the new recording has a gap";
}

TEST_P(LostDeviceTest, AKilledServerEndsTheRecordingAndTheNextRStartsAtOnce)
{
    AudioManager store(STORE_CAPACITY, *backend);
    loseTheMicrophoneAndRecordAgain(store, server, Loss::ServerKilled, [&] { restartServer(); }, GetParam());
}

TEST_P(LostDeviceTest, AStalledMicrophoneEndsTheRecordingAndTheNextRStartsAtOnce)
{
    AudioManager store(STORE_CAPACITY, *backend);
    struct Resume {
        test::SoundServer& s;
        ~Resume() { s.setFeeding(true); }
    } resume{server};
    loseTheMicrophoneAndRecordAgain(store, server, Loss::MicrophoneStalls, {}, GetParam());
}

// The card's server dies during playback: the player gives up, and P on a
// new server plays on from where the position stood.
TEST_P(LostDeviceTest, AKilledServerEndsPlaybackAndTheNextPPlaysAtOnce)
{
    constexpr int CHUNKS = 100;
    AudioManager store(STORE_CAPACITY, *backend);
    std::vector<std::int16_t> board(std::size_t(CHUNKS) * CHUNK_SAMPLES);
    for (std::size_t n = 0; n < board.size(); ++n)
        board[n] = boardSample(n);
    for (int f = 0; f < CHUNKS; ++f)
        store.processChunk(board.data() + std::size_t(f) * CHUNK_SAMPLES, f);
    store.setState(AUDIOSTATE_PLAY, 0);
    ASSERT_TRUE(store.wavePlayer().isActive()) << "the default output did not open";
    ASSERT_TRUE(serviceUntil(store, [&] { return store.getPosition() >= 13; }));
    const auto lostAt = Clock::now();
    server.kill();
    const long long found = msUntilGivenUp(store, lostAt);
    ASSERT_GE(found, 0) << "the player never found its card gone";
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::Speaker);
    const int stoodAt = store.getPosition();
    std::printf("%s: the player gave up %lld ms after the server died, at position %d\n", GetParam().name, found,
                stoodAt);
    EXPECT_GE(stoodAt, 13);
    EXPECT_LT(stoodAt, 13 + 15) << "the position ran on without a card";
    store.setState(AUDIOSTATE_STOP, 0);

    restartServer();
    const std::size_t drainedBefore = server.drained().samples.size();
    const auto p = Clock::now();
    store.setState(AUDIOSTATE_STOP, 0);  // P passes through Stop
    store.setState(AUDIOSTATE_PLAY, stoodAt);
    const auto started = Clock::now();
    ASSERT_TRUE(store.wavePlayer().isActive()) << "the output did not open again";
    EXPECT_EQ(store.lostDevice(), AudioManager::LostDevice::None);
    ASSERT_TRUE(serviceUntil(store, [&] { return store.getPosition() >= stoodAt + 10; }));
    store.setState(AUDIOSTATE_STOP, 0);
    std::this_thread::sleep_for(300ms);
    const test::SoundServer::Drained card = server.drained();
    std::size_t start = drainedBefore;
    while (start < card.samples.size() && card.samples[start] == 0)
        ++start;
    ASSERT_LT(start, card.samples.size()) << "nothing reached the new card";
    const std::size_t first = std::size_t(stoodAt) * CHUNK_SAMPLES;
    EXPECT_EQ(card.samples[start], board[first]) << "playback did not go on from the position";
    std::printf("%s: P took %lld ms; the card heard its first sample %lld ms after P\n", GetParam().name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(started - p).count()),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(card.timeOf(start) - p).count()));
}

INSTANTIATE_TEST_SUITE_P(Backends, LostDeviceTest, testing::ValuesIn(BACKENDS), caseName);

// The position against the card, for every chunk from settledFrom on.
// Through ALSA's pulse plugin PortAudio's device can only go by the delay the
// plugin reports, and for about 0.3 s after a start that comes out short:
// libpulse's clock inside the plugin runs on from the start before the
// server has said how much the card holds, then stands still until the card
// catches up, so the first two chunks would show 0.1 to 0.2 s early whatever
// the device makes of it. The native stream reads the server's reports itself
// and is held to the bound from the first chunk.
struct PositionCase {
    const char* name;
    std::function<std::unique_ptr<WaveBackend>()> make;
    int settledFrom;
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CardPositionTest : public testing::TestWithParam<PositionCase> {
protected:
    static void SetUpTestSuite() { startSharedServer(); }
    static void TearDownTestSuite() { stopSharedServer(); }
    void SetUp() override
    {
        REQUIRE_SHARED_SERVER();
        backend = GetParam().make();
    }

    std::unique_ptr<WaveBackend> backend;
};

TEST_P(CardPositionTest, ThePositionFollowsTheCardWithin30Milliseconds)
{
    playToTheEnd(*backend, *sharedServer, {.positionFrom = GetParam().settledFrom});
}

INSTANTIATE_TEST_SUITE_P(Backends, CardPositionTest,
                         testing::Values(PositionCase{"Pulse", [] { return makePulseBackend(); }, 1},
                                         PositionCase{"PortAudio", [] { return makePortAudioBackend(); }, 3}),
                         [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

template <typename Device>
bool outputIs(WaveBackend& backend)
{
    auto device = backend.createOutput();
    return dynamic_cast<Device*>(device.get()) != nullptr;
}

template <typename Device>
bool inputIs(WaveBackend& backend)
{
    auto device = backend.createInput();
    return dynamic_cast<Device*>(device.get()) != nullptr;
}

// Each name makes its own devices; unset finds the running server.
TEST(WaveBackendChoice, EachKnownValuePicksItsBackend)
{
    test::SoundServer server;
    if (!server.start()) {
        if (!test::SoundServer::available())
            GTEST_SKIP() << "no sound server: " << server.why();
        FAIL() << "the sound server did not start: " << server.why();
    }
    EXPECT_TRUE(outputIs<PulseWaveOutDevice>(waveBackendNamed("pulse")));
    EXPECT_TRUE(inputIs<PulseWaveInDevice>(waveBackendNamed("pulse")));
    EXPECT_TRUE(outputIs<PortAudioWaveOutDevice>(waveBackendNamed("portaudio")));
    EXPECT_TRUE(inputIs<PortAudioWaveInDevice>(waveBackendNamed("portaudio")));
    EXPECT_TRUE(outputIs<NullWaveOutDevice>(waveBackendNamed("none")));
    EXPECT_TRUE(inputIs<NullWaveInDevice>(waveBackendNamed("none")));
    EXPECT_TRUE(dynamic_cast<SimulatedWaveBackend*>(&waveBackendNamed("simulated")));
    EXPECT_TRUE(outputIs<PulseWaveOutDevice>(waveBackendNamed(nullptr)));
    EXPECT_TRUE(inputIs<PulseWaveInDevice>(waveBackendNamed(nullptr)));
    server.stop();
    // No server any more: the sound card's library instead.
    EXPECT_TRUE(outputIs<PortAudioWaveOutDevice>(waveBackendNamed(nullptr)));
    EXPECT_TRUE(inputIs<PortAudioWaveInDevice>(waveBackendNamed(nullptr)));
}

struct LateServerCase {
    const char* name;
    std::function<WaveBackend&()> backend;
};

void PrintTo(const LateServerCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateServerTest : public testing::TestWithParam<LateServerCase> {};

// No server: the start fails at once, with no retries. The server comes up:
// the next start uses it, with nothing of the failed attempt cached.
TEST_P(LateServerTest, AServerStartedAfterAFailedOpenIsUsedByTheNextStart)
{
    test::SoundServer server;
    ASSERT_TRUE(server.prepare()) << server.why();
    WaveBackend& backend = GetParam().backend();
    AudioManager store(STORE_CAPACITY, backend);
    int pauses = 0;
    store.wavePlayer().setSleep([&](int) { ++pauses; });
    store.waveRecorder().setSleep([&](int) { ++pauses; });
    EXPECT_EQ(store.wavePlayer().start(0), WAVE_ERR_NO_DEVICE);
    EXPECT_EQ(store.waveRecorder().start(0), WAVE_ERR_NO_DEVICE);
    EXPECT_EQ(pauses, 0);
    EXPECT_FALSE(store.wavePlayer().isActive() || store.waveRecorder().isActive());

    if (!server.start()) {
        if (!test::SoundServer::available())
            GTEST_SKIP() << "no sound server: " << server.why();
        FAIL() << "the sound server did not start: " << server.why();
    }
    EXPECT_EQ(store.waveRecorder().start(0), WAVE_OK);
    store.waveRecorder().stop();
    EXPECT_EQ(store.wavePlayer().start(0), WAVE_OK);
    store.wavePlayer().stop();
}

INSTANTIATE_TEST_SUITE_P(
    Backends, LateServerTest,
    testing::Values(LateServerCase{"Unset", [&]() -> WaveBackend& { return waveBackendNamed(nullptr); }},
                    LateServerCase{"Pulse", [&]() -> WaveBackend& { return waveBackendNamed("pulse"); }},
                    LateServerCase{"PortAudio", [&]() -> WaveBackend& { return waveBackendNamed("portaudio"); }}),
    [](const testing::TestParamInfo<LateServerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace mirvane
