#pragma once

// Wave devices without a sound card. Driven (for tests), nothing happens
// unless asked: each open answers what was scripted, an output buffer is
// finished and an input buffer filled only when the test says so, and every
// input callback runs on the device's own thread, as a real device calls
// back. Realtime (MIRVANE_AUDIO=simulated), a clock thread finishes one
// output buffer and fills one input buffer with a steady tone every 100 ms,
// so the program records and plays on a machine without audio. With
// MIRVANE_SIMULATED_INPUT=silence (read once, when the backend is made) the
// input delivers digital silence instead, as a muted microphone does; unset
// or any other value keeps the tone.
//
// Threads: createOutput/createInput and the device operations on the
// interface thread; everything else from any thread, since tests ask from
// one thread while a recorder's callback calls back on another.

#include "audio/wavebackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mirvane {

class SimulatedWaveOutDevice;
class SimulatedWaveInDevice;

class SimulatedWaveBackend : public WaveBackend {
public:
    enum class Mode { Driven, Realtime };
    // What the realtime clock fills input buffers with.
    enum class Input { Tone, Silence };

    // Realtime input as MIRVANE_SIMULATED_INPUT says.
    explicit SimulatedWaveBackend(Mode mode = Mode::Driven);
    SimulatedWaveBackend(Mode mode, Input input);
    // "silence" is Silence; null (unset) and anything else the tone.
    static Input inputNamed(const char* setting);
    // Every device made here must be destroyed first.
    ~SimulatedWaveBackend() override;
    SimulatedWaveBackend(const SimulatedWaveBackend&) = delete;
    SimulatedWaveBackend& operator=(const SimulatedWaveBackend&) = delete;

    std::unique_ptr<WaveOutDevice> createOutput() override;
    std::unique_ptr<WaveInDevice> createInput() override;

    Mode mode() const { return runMode; }
    Input input() const { return runInput; }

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
    // that open, start, stop and close, and no writes or adds below.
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
    // return once the callback has returned. A buffer is filled whole, with the
    // samples given (shorter: the rest zero) or the counter's next chunk, then
    // marked done (release) and handed to the callback with WAVE_MSG_DATA.
    // Nothing fills unless the device is open, started and not vanished. A
    // successful open and the close also call back, with WAVE_MSG_OPEN and
    // WAVE_MSG_CLOSE, on the same thread. Requests of both directions go to
    // the newest device.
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
    // The realtime tone: 490 Hz, 45 samples a period, so every chunk is the same.
    static std::vector<std::int16_t> toneChunk();

private:
    friend class SimulatedWaveOutDevice;
    friend class SimulatedWaveInDevice;

    // Device side, called with no device lock held.
    void log(const char* call);
    void logBufferCall(const char* call);
    int openAttempt(const char* call, const WaveFormat& format, std::deque<int>& script);
    void recordWrite(const WaveHeader& header);
    void recordAdd(WaveHeader& header);
    int startResult();
    bool returnsSoundOnReset();
    std::vector<std::int16_t> nextCounterChunk();
    void forget(const SimulatedWaveOutDevice* device);
    void forget(const SimulatedWaveInDevice* device);

    int fillNewestInput(int count, int queuePosition, std::vector<std::int16_t> samples);
    void runClock();

    const Mode runMode;
    const Input runInput;
    // Lock order: this mutex before any device's own.
    mutable std::mutex mutex;
    std::vector<std::string> callLog;
    std::vector<WaveFormat> openFormats;
    std::deque<int> outputOpens;
    std::deque<int> inputOpens;
    int inputStartResult = WAVE_OK;
    bool resetReturnsSound = false;
    // Read by devices under their own lock, so it is not behind the mutex.
    std::atomic<bool> vanished{false};
    std::atomic<std::int64_t> drivenClock{0};  // milliseconds; orders nothing else
    int counter = 0;
    std::vector<const WaveHeader*> writes;
    std::vector<std::vector<std::int16_t>> writtenSamples;
    std::vector<WaveHeader*> adds;
    // Every device that exists, oldest first. The test's requests go to the
    // newest; the realtime clock drives them all (two lectures may be open).
    std::vector<SimulatedWaveOutDevice*> outputs;
    std::vector<SimulatedWaveInDevice*> inputs;

    std::condition_variable clockWake;
    bool clockQuit = false;
    std::thread clock;
};

}  // namespace mirvane
