#pragma once

// Simulated wave devices that a test drives. Driven, nothing happens unless
// asked: each open answers what was scripted, an output buffer is finished
// and an input buffer filled only when the test says so, and every input
// callback runs on the device's own thread, as a real device calls back.
// Realtime, the program's clock drives the same devices with the simulated
// microphone's tone (SimulatedWaveBackend), and the test can still break
// them under it.
//
// Threads: createOutput/createInput and the device operations on the
// interface thread; everything else from any thread, since tests ask from
// one thread while a recorder's callback calls back on another.

#include "audio/simulatedclock.h"
#include "audio/simulatedwavedevice.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mirvane::test {

class ScriptedWaveBackend final : public SimulatedWaveDevices {
public:
    enum class Mode { Driven, Realtime };

    explicit ScriptedWaveBackend(Mode mode = Mode::Driven);

    Mode mode() const { return runMode; }

    // --- Scripting, before the calls it concerns.
    // One result per coming open attempt; WAVE_OK once the script runs out.
    void scriptOutputOpens(std::vector<int> results);
    void scriptInputOpens(std::vector<int> results);
    // What every input start() answers from now on.
    void setInputStartResult(int result);
    // Input reset hands back its queued buffers as holding sound (the counter),
    // as a device does with a partly filled one; by default they come back empty.
    void setResetReturnsSound(bool returnsSound);
    // The device goes away: from now on nothing completes or fills, resets
    // hand back the queued buffers empty, and opens fail with WAVE_ERR_NO_DEVICE.
    void vanish();
    void reappear();
    bool isVanished() const;
    // The streams of every device that exists now break, as when the sound
    // server dies under them: they say failed(), and nothing completes or
    // fills on them any more. Devices made afterwards work.
    void failStreams();

    // --- The clock the player and recorder tell a quiet device by. Driven,
    // it stands still unless the test moves it; realtime, it is the steady clock.
    std::int64_t nowMilliseconds() const override;
    void advanceClock(std::int64_t milliseconds);

    // --- What the devices were asked. Calls read "out.open", "out.prepare",
    // "out.write", "out.reset", "out.unprepare", "out.close", "in.open",
    // "in.prepare", "in.add", "in.start", "in.reset", "in.stop",
    // "in.unprepare", "in.close"; "in.filled" marks a buffer filled by the
    // device and handed to the callback. Realtime mode keeps only the calls
    // that open, start, reset, stop and close, and no writes or adds below.
    std::vector<std::string> calls() const;
    std::vector<std::string> takeCalls();
    int callCount(std::string_view call) const;
    std::vector<WaveFormat> formats() const;  // of every open, both directions
    // A device made here exists (the player and recorder drop theirs on close).
    bool hasOutput() const;
    bool hasInput() const;

    // --- Output, on the calling thread. Finishing marks a buffer done with
    // release order and takes it off the queue.
    int queuedOutput() const;
    // The count oldest queued buffers; returns how many were finished.
    int completeOutput(int count);
    // The queued buffer at queuePosition (0 the oldest), ahead of the others.
    bool completeOutputAt(int queuePosition);
    // Every write so far, in write (play) order: the header and the samples
    // it held when written.
    std::vector<const WaveHeader*> outputWrites() const;
    std::vector<std::vector<std::int16_t>> outputSamples() const;

    // --- Input. Fills run on the device's thread; the synchronous forms
    // return once the callback has returned. A buffer is filled whole, with
    // the samples given (shorter: the rest zero) or the counter's next chunk,
    // then marked done (release) and handed to the callback with
    // WAVE_MSG_DATA. Nothing fills unless the device is open, started and not
    // vanished. A successful open and the close also call back, with
    // WAVE_MSG_OPEN and WAVE_MSG_CLOSE, on the same thread. Requests of both
    // directions go to the newest device.
    int queuedInput() const;
    // Every header added so far, in add order.
    std::vector<WaveHeader*> inputAdds() const;
    // The count oldest queued buffers; returns how many were filled.
    int fillInput(int count);
    int fillInput(int count, std::vector<std::int16_t> samples);
    // The queued buffer at queuePosition (0 the oldest), ahead of the others.
    bool fillInputAt(int queuePosition);
    bool fillInputAt(int queuePosition, std::vector<std::int16_t> samples);
    // Returns at once. The device thread waits until when() holds, then fills
    // count buffers, waiting for buffers to be queued when none is. A reset or
    // close of the device drops what is still to do.
    void fillInputAsync(int count, std::function<bool()> when = {});
    // Until every fill asked so far is done or dropped.
    void waitForInput();
    // The thread the input callback runs on; a default id without an open device.
    std::thread::id inputThread() const;

    // Chunk n of the counter, which numbers the buffers this backend fills
    // from 1: every sample n, so that chunks are told apart by any one sample
    // and none is silence.
    static std::vector<std::int16_t> counterChunk(int n);
    // The realtime tone, as the program's simulated microphone records it.
    static std::vector<std::int16_t> toneChunk();

private:
    int openResult(const char* call, const WaveFormat& format) override;
    int startResult() override;
    void called(const char* call) override;
    void bufferCalled(const char* call) override;
    void written(const WaveHeader& header) override;
    void added(WaveHeader& header) override;
    bool resetReturnsSound() override;
    std::vector<std::int16_t> resetChunk() override;
    bool present() const override;

    class Fill;
    std::vector<std::int16_t> nextCounterChunk();
    int fillNewestInput(int count, int queuePosition, std::vector<std::int16_t> samples);

    const Mode runMode;
    // All behind the base's mutex but for the atomics.
    std::vector<std::string> callLog;
    std::vector<WaveFormat> openFormats;
    std::deque<int> outputOpens;
    std::deque<int> inputOpens;
    int inputStartResult = WAVE_OK;
    bool resetSound = false;
    // Read by devices under their own lock, so it is not behind the mutex.
    std::atomic<bool> vanished{false};
    std::atomic<std::int64_t> drivenClock{0};  // milliseconds; orders nothing else
    int counter = 0;
    std::vector<const WaveHeader*> writes;
    std::vector<std::vector<std::int16_t>> writtenSamples;
    std::vector<WaveHeader*> adds;
    const std::vector<std::int16_t> tone;
    // Last: it stops before anything it ticks goes.
    std::optional<SimulatedClock> clock;
};

}  // namespace mirvane::test
