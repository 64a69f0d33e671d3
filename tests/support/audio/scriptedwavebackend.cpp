/*
 * Stands in for the sound devices so that a test decides what they do and can read back what was
 * asked of them. In driven mode the test completes output, fills input and moves the clock by
 * hand, and each buffer call is logged; in realtime mode a clock ticks by itself with a tone as
 * input. Input is filled by Fill jobs that run on the device's thread. One mutex guards the
 * scripts, logs and device lists, while the vanished flag and the driven time are atomics. Jobs
 * take that mutex too, so nobody may wait for one while holding it.
 */
#include "tests/support/audio/scriptedwavebackend.h"

#include "audio/audioconstants.h"
#include "audio/simulatedwavebackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace mirvane::test {

// The test's fills, on the device thread: after when() holds, count
// buffers, each with the samples given or the counter's next chunk.
class ScriptedWaveBackend::Fill : public SimulatedInputJob {
public:
    Fill(ScriptedWaveBackend& owner, int count, int queuePosition, std::vector<std::int16_t> samples,
         std::function<bool()> when, bool waitForBuffers)
        : backend(owner), count(count), queuePosition(queuePosition), samples(std::move(samples)),
          when(std::move(when)), waitForBuffers(waitForBuffers)
    {
    }

    void run(SimulatedWaveInDevice& device) override
    {
        // dropped() is asked first on each turn, so a job whose condition never comes true can
        // still be ended. An empty when means start at once.
        if (when)
            while (!dropped() && !when())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        for (int k = 0; k < count; ++k) {
            // A null header ends the job early; filled then holds how many buffers were really
            // done, which may be less than count.
            WaveHeader* h = device.take(*this, queuePosition, waitForBuffers);
            if (!h)
                return;
            // Given samples go into each buffer alike; without them each buffer gets a new number,
            // so a test can tell the buffers apart.
            device.fill(*h, samples.empty() ? backend.nextCounterChunk() : samples);
            ++filled;
        }
    }

    // Device thread; read once the job is finished.
    int filled = 0;

private:
    // Only a reference: the backend must outlive its jobs.
    ScriptedWaveBackend& backend;
    const int count;
    const int queuePosition;
    const std::vector<std::int16_t> samples;
    const std::function<bool()> when;
    const bool waitForBuffers;
};

ScriptedWaveBackend::ScriptedWaveBackend(Mode mode) : runMode(mode), tone(toneChunk())
{
    // Only realtime mode has a clock. The tone is ready before it starts, as the lambda reads it
    // on each tick.
    if (runMode == Mode::Realtime)
        clock.emplace([this] { tick(tone); });
}

// Replaces whatever is left of an earlier script. Each open uses up one result from the front, and
// once the script is empty opens succeed again.
void ScriptedWaveBackend::scriptOutputOpens(std::vector<int> results)
{
    std::lock_guard lock(mutex);
    outputOpens.assign(results.begin(), results.end());
}

void ScriptedWaveBackend::scriptInputOpens(std::vector<int> results)
{
    std::lock_guard lock(mutex);
    inputOpens.assign(results.begin(), results.end());
}

// Unlike the scripts for opens, this one result stays in force for each start until it is set
// again.
void ScriptedWaveBackend::setInputStartResult(int result)
{
    std::lock_guard lock(mutex);
    inputStartResult = result;
}

void ScriptedWaveBackend::setResetReturnsSound(bool returnsSound)
{
    std::lock_guard lock(mutex);
    resetSound = returnsSound;
}

// From now on opens give WAVE_ERR_NO_DEVICE and resets return no sound. This does not break
// streams already open; failStreams does that. Relaxed order is enough, as the flag announces no
// other data.
void ScriptedWaveBackend::vanish()
{
    vanished.store(true, std::memory_order_relaxed);
}

void ScriptedWaveBackend::reappear()
{
    vanished.store(false, std::memory_order_relaxed);
}

bool ScriptedWaveBackend::isVanished() const
{
    return vanished.load(std::memory_order_relaxed);
}

void ScriptedWaveBackend::failStreams()
{
    std::lock_guard lock(mutex);
    for (SimulatedWaveOutDevice* out : outputs)
        out->breakStream();
    for (SimulatedWaveInDevice* in : inputs)
        in->breakStream();
}

std::int64_t ScriptedWaveBackend::nowMilliseconds() const
{
    if (runMode == Mode::Realtime)
        return WaveBackend::nowMilliseconds();
    // Relaxed: a reading of the time only.
    return drivenClock.load(std::memory_order_relaxed);
}

void ScriptedWaveBackend::advanceClock(std::int64_t milliseconds)
{
    // Counts in driven mode only; in realtime nowMilliseconds asks the base class and ignores this
    // value.
    drivenClock.fetch_add(milliseconds, std::memory_order_relaxed);
}

std::vector<std::string> ScriptedWaveBackend::calls() const
{
    std::lock_guard lock(mutex);
    return callLog;
}

std::vector<std::string> ScriptedWaveBackend::takeCalls()
{
    std::lock_guard lock(mutex);
    // Hands over the log and leaves it empty, so the next look shows only newer calls. calls()
    // copies it and leaves it as it is.
    return std::exchange(callLog, {});
}

int ScriptedWaveBackend::callCount(std::string_view call) const
{
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(callLog.begin(), callLog.end(), call));
}

std::vector<WaveFormat> ScriptedWaveBackend::formats() const
{
    std::lock_guard lock(mutex);
    // Refused opens are in here as well, since openResult notes the format before it decides.
    return openFormats;
}

bool ScriptedWaveBackend::hasOutput() const
{
    std::lock_guard lock(mutex);
    return !outputs.empty();
}

bool ScriptedWaveBackend::hasInput() const
{
    std::lock_guard lock(mutex);
    return !inputs.empty();
}

int ScriptedWaveBackend::queuedOutput() const
{
    std::lock_guard lock(mutex);
    // Where several outputs are open, the newest is meant; the same goes for the input methods.
    return outputs.empty() ? 0 : outputs.back()->queued();
}

int ScriptedWaveBackend::completeOutput(int count)
{
    std::lock_guard lock(mutex);
    return outputs.empty() ? 0 : outputs.back()->complete(count);
}

bool ScriptedWaveBackend::completeOutputAt(int queuePosition)
{
    std::lock_guard lock(mutex);
    return !outputs.empty() && outputs.back()->completeAt(queuePosition);
}

std::vector<const WaveHeader*> ScriptedWaveBackend::outputWrites() const
{
    std::lock_guard lock(mutex);
    // These point at the caller's own headers and are good only while those exist. outputSamples
    // has copies that last.
    return writes;
}

std::vector<std::vector<std::int16_t>> ScriptedWaveBackend::outputSamples() const
{
    std::lock_guard lock(mutex);
    return writtenSamples;
}

int ScriptedWaveBackend::queuedInput() const
{
    std::lock_guard lock(mutex);
    return inputs.empty() ? 0 : inputs.back()->queued();
}

std::vector<WaveHeader*> ScriptedWaveBackend::inputAdds() const
{
    std::lock_guard lock(mutex);
    return adds;
}

int ScriptedWaveBackend::fillInput(int count)
{
    return fillNewestInput(count, 0, {});
}

int ScriptedWaveBackend::fillInput(int count, std::vector<std::int16_t> samples)
{
    return fillNewestInput(count, 0, std::move(samples));
}

bool ScriptedWaveBackend::fillInputAt(int queuePosition)
{
    // A negative position is turned away before any job is posted. True means that the one buffer
    // was filled.
    return queuePosition >= 0 && fillNewestInput(1, queuePosition, {}) == 1;
}

bool ScriptedWaveBackend::fillInputAt(int queuePosition, std::vector<std::int16_t> samples)
{
    return queuePosition >= 0 && fillNewestInput(1, queuePosition, std::move(samples)) == 1;
}

int ScriptedWaveBackend::fillNewestInput(int count, int queuePosition, std::vector<std::int16_t> samples)
{
    // The job is shared with the device because its count is read here after the run. With
    // waitForBuffers false it is not to wait for buffers still to come.
    auto job = std::make_shared<Fill>(*this, count, queuePosition, std::move(samples), nullptr, false);
    SimulatedWaveInDevice* device = nullptr;
    {
        // The lock covers picking the device and posting, and ends before the wait: the job takes
        // the same mutex in nextCounterChunk, so waiting with it held would never end.
        std::lock_guard lock(mutex);
        if (inputs.empty())
            return 0;
        device = inputs.back();
        device->post(job);
    }
    // Only the interface thread destroys devices, and it is this one or it
    // waits for this one, so the device outlives the wait.
    device->wait(*job);
    return job->filled;
}

void ScriptedWaveBackend::fillInputAsync(int count, std::function<bool()> when)
{
    // Returns without waiting, and the number of buffers filled is not reported. The condition is
    // called on the device's thread, so it must be fit to run there. Without an open input the job
    // is just discarded.
    auto job = std::make_shared<Fill>(*this, count, 0, std::vector<std::int16_t>{}, std::move(when), true);
    std::lock_guard lock(mutex);
    if (!inputs.empty())
        inputs.back()->post(job);
}

void ScriptedWaveBackend::waitForInput()
{
    // A job of no buffers fills nothing, but the call returns only once the device's thread has
    // got through it.
    fillNewestInput(0, 0, {});
}

std::thread::id ScriptedWaveBackend::inputThread() const
{
    std::lock_guard lock(mutex);
    return inputs.empty() ? std::thread::id() : inputs.back()->threadId();
}

std::vector<std::int16_t> ScriptedWaveBackend::counterChunk(int n)
{
    // Each sample of the chunk is n, so one sample is enough to identify it. Past 16 bits the
    // numbers repeat: 65537 looks like 1.
    return std::vector<std::int16_t>(CHUNK_SAMPLES, static_cast<std::int16_t>(n));
}

std::vector<std::int16_t> ScriptedWaveBackend::toneChunk()
{
    return SimulatedWaveBackend::inputChunk(SimulatedWaveBackend::Input::Tone);
}

int ScriptedWaveBackend::openResult(const char* call, const WaveFormat& format)
{
    std::lock_guard lock(mutex);
    callLog.emplace_back(call);
    openFormats.push_back(format);
    // A vanished device fails the open without using up a scripted result; the script goes on
    // where it was once the device is back.
    if (vanished.load(std::memory_order_relaxed))
        return WAVE_ERR_NO_DEVICE;
    // string_view compares the text, not the pointers. Any name but "in.open" draws on the output
    // script.
    std::deque<int>& script = std::string_view(call) == "in.open" ? inputOpens : outputOpens;
    if (script.empty())
        return WAVE_OK;
    const int result = script.front();
    script.pop_front();
    return result;
}

int ScriptedWaveBackend::startResult()
{
    std::lock_guard lock(mutex);
    callLog.emplace_back("in.start");
    return inputStartResult;
}

void ScriptedWaveBackend::called(const char* call)
{
    std::lock_guard lock(mutex);
    callLog.emplace_back(call);
}

// Hours of realtime sound would pile up records nobody reads, so realtime
// mode keeps only the rare calls that open, start and stop a device.
void ScriptedWaveBackend::bufferCalled(const char* call)
{
    if (runMode == Mode::Driven)
        called(call);
}

void ScriptedWaveBackend::written(const WaveHeader& header)
{
    if (runMode != Mode::Driven)
        return;
    // bufferLength is in bytes: 8 bytes make 4 samples. They are copied now because the caller may
    // use the buffer again later, and before locking, to hold the mutex only briefly.
    std::vector<std::int16_t> samples(header.bufferLength / sizeof(std::int16_t));
    std::memcpy(samples.data(), header.data, samples.size() * sizeof(std::int16_t));
    std::lock_guard lock(mutex);
    callLog.emplace_back("out.write");
    // Both lists grow under one lock, so entry k of writtenSamples belongs to entry k of writes.
    writes.push_back(&header);
    writtenSamples.push_back(std::move(samples));
}

void ScriptedWaveBackend::added(WaveHeader& header)
{
    if (runMode != Mode::Driven)
        return;
    std::lock_guard lock(mutex);
    callLog.emplace_back("in.add");
    adds.push_back(&header);
}

bool ScriptedWaveBackend::resetReturnsSound()
{
    std::lock_guard lock(mutex);
    return resetSound && !vanished.load(std::memory_order_relaxed);
}

std::vector<std::int16_t> ScriptedWaveBackend::resetChunk()
{
    // Shares the counter with the fills, so sound returned by a reset carries on their numbering.
    return nextCounterChunk();
}

std::vector<std::int16_t> ScriptedWaveBackend::nextCounterChunk()
{
    std::lock_guard lock(mutex);
    // Raised under the lock, as the device's thread and others may ask at the same time; no two
    // calls get the same count.
    return counterChunk(++counter);
}

bool ScriptedWaveBackend::present() const
{
    return !vanished.load(std::memory_order_relaxed);
}

}  // namespace mirvane::test
