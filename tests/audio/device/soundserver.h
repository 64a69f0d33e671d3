#pragma once

// A private PulseAudio server for one test, with a stand-in microphone and
// sound card: module-pipe-source reads a FIFO that a feeder thread fills in
// real time with a known signal, and module-pipe-sink writes a FIFO that a
// drainer thread empties in real time, noting when it read each sample. Both
// run at 22050 Hz, 16-bit, mono, so what passes through is bit-exact. The
// server is reached directly and through ALSA's pulse plugin (PortAudio).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace mirvane::test {

using Clock = std::chrono::steady_clock;

// The microphone's signal: sample n of the feed, counted from the server's
// start. Consecutive samples differ by one (modulo 2^16), so order and gaps
// show in any stretch of it.
inline std::int16_t fedSample(std::int64_t n)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(n & 0xffff));
}

class SoundServer {
public:
    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Makes the private folder and its FIFOs and points this process's
    // PulseAudio client and ALSA at where the server will listen. False with
    // why() telling the reason.
    bool prepare();
    // prepare() if not done yet, then starts the server, the feeder and the
    // drainer. False with why() telling the reason.
    bool start();
    void stop();
    // The server dies as under kill -9, without a word to its clients; the
    // feeder and drainer stop with it. start() brings up a new one.
    void kill();
    const std::string& why() const { return reason; }
    // Whether this machine has the server at all; where it has, a failed
    // start is a fault to report, not a reason to skip.
    static bool available();
    // Points the environment at this server again (another test may have moved it).
    void useEnvironment() const;

    // A stalled microphone: the feeder writes nothing while this is false,
    // and carries on with the sample due when it is true again.
    void setFeeding(bool on) { feeding.store(on); }

    // The index of the sample the microphone hears now.
    std::int64_t feedIndexNow() const;

    // Everything the card has played so far, and when the drainer read each
    // block of it.
    struct Drained {
        std::vector<std::int16_t> samples;
        std::vector<std::size_t> blockStart;   // index of each block's first sample
        std::vector<Clock::time_point> readAt;  // when that block was read
        // When the drainer read sample i.
        Clock::time_point timeOf(std::size_t i) const;
    };
    Drained drained() const;

private:
    bool fail(std::string message);
    void halt(int signal);
    bool launch();
    void feed();
    void drain();

    std::string dir;
    std::string reason;
    pid_t pid = -1;
    int sourceFd = -1;
    int sinkFd = -1;
    Clock::time_point feedStart;
    std::atomic<bool> running{false};
    std::atomic<bool> feeding{true};
    std::thread feeder;
    std::thread drainer;
    mutable std::mutex drainedLock;
    Drained got;
};

// Makes a temporary directory and returns its path (empty on failure).
std::string makeTempDir();
// Writes text to path; false on failure.
bool writeFile(const std::string& path, const std::string& text);
// An ALSA configuration whose only devices are the pulse plugin's.
std::string alsaPulseConfig();

}  // namespace mirvane::test
