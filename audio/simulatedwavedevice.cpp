#include "audio/simulatedwavedevice.h"

#include "audio/audioconstants.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>

namespace mirvane {

namespace {

constexpr auto CLOCK_PERIOD = std::chrono::milliseconds(100);
constexpr int TONE_PERIOD_SAMPLES = 45;  // 490 Hz; 2205 is 49 periods
constexpr double TONE_AMPLITUDE = 8000.0;

// One piece of work for an input device's thread.
struct InputJob {
    bool giveBack = false;  // a reset: return every queued buffer
    int count = 0;
    int queuePosition = 0;
    std::vector<std::int16_t> samples;  // empty: the counter
    std::function<bool()> when;
    bool waitForBuffers = false;
    // Set by reset and close; the device thread checks it at every step.
    std::atomic<bool> dropped{false};
    int filled = 0;         // device thread; read once finished
    bool finished = false;  // under the device's mutex
};

}  // namespace

class SimulatedWaveOutDevice : public WaveOutDevice {
public:
    explicit SimulatedWaveOutDevice(SimulatedWaveBackend& owner) : backend(owner) {}
    ~SimulatedWaveOutDevice() override { backend.forget(this); }

    int open(const WaveFormat& format) override
    {
        return backend.openAttempt("out.open", format, backend.outputOpens);
    }

    void prepare(WaveHeader&) override { backend.logBufferCall("out.prepare"); }

    void write(WaveHeader& header) override
    {
        backend.recordWrite(header);
        std::lock_guard lock(mutex);
        // Relaxed: the lock hands the header to whoever finishes it.
        header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
        queue.push_back(&header);
    }

    void reset() override
    {
        backend.log("out.reset");
        std::lock_guard lock(mutex);
        for (WaveHeader* h : queue)
            h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        queue.clear();
    }

    void unprepare(WaveHeader&) override { backend.logBufferCall("out.unprepare"); }

    void close() override
    {
        backend.log("out.close");
        std::lock_guard lock(mutex);
        queue.clear();
    }

    // Relaxed: the flag guards no data; the queue's lock orders the rest.
    bool failed() override { return broken.load(std::memory_order_relaxed); }
    void breakStream() { broken.store(true, std::memory_order_relaxed); }

    // Test or clock thread.
    int complete(int count)
    {
        int done = 0;
        while (done < count && completeAt(0))
            ++done;
        return done;
    }

    bool completeAt(int position)
    {
        std::lock_guard lock(mutex);
        if (backend.vanished.load(std::memory_order_relaxed) || broken.load(std::memory_order_relaxed)
            || position < 0 || position >= static_cast<int>(queue.size()))
            return false;
        // Release: the player acquires the bit before it overwrites the data.
        queue[position]->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        queue.erase(queue.begin() + position);
        return true;
    }

    int queued() const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(queue.size());
    }

private:
    SimulatedWaveBackend& backend;
    mutable std::mutex mutex;
    std::deque<WaveHeader*> queue;
    std::atomic<bool> broken{false};
};

// Fills and resets run on the device's own thread, started by a successful
// open and ended by close, so no callback runs once close has returned.
class SimulatedWaveInDevice : public WaveInDevice {
public:
    explicit SimulatedWaveInDevice(SimulatedWaveBackend& owner) : backend(owner) {}
    ~SimulatedWaveInDevice() override
    {
        backend.forget(this);
        halt();
    }

    int open(const WaveFormat& format, WaveInCallback cb, void* inst) override
    {
        const int result = backend.openAttempt("in.open", format, backend.inputOpens);
        if (result != WAVE_OK || worker.joinable())
            return result;
        callback = cb;
        instance = inst;
        worker = std::thread([this] { run(); });
        return result;
    }

    void prepare(WaveHeader&) override { backend.logBufferCall("in.prepare"); }

    void addBuffer(WaveHeader& header) override
    {
        backend.recordAdd(header);
        std::lock_guard lock(mutex);
        // Relaxed: the lock hands the header to the device thread.
        header.bytesRecorded.store(0, std::memory_order_relaxed);
        header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
        queue.push_back(&header);
        wake.notify_all();
    }

    int start() override
    {
        const int result = backend.startResult();
        if (result == WAVE_OK) {
            std::lock_guard lock(mutex);
            running = true;
        }
        return result;
    }

    void reset() override
    {
        backend.log("in.reset");
        auto job = std::make_shared<InputJob>();
        job->giveBack = true;
        {
            std::lock_guard lock(mutex);
            running = false;
            for (const auto& pending : jobs)
                pending->dropped.store(true, std::memory_order_relaxed);
            if (!worker.joinable()) {
                // Never opened: nothing to call back, but the promise holds.
                for (WaveHeader* h : queue)
                    h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
                queue.clear();
                return;
            }
        }
        post(job);
        wait(*job);
    }

    void stop() override
    {
        backend.log("in.stop");
        std::lock_guard lock(mutex);
        running = false;
    }

    void unprepare(WaveHeader&) override { backend.logBufferCall("in.unprepare"); }

    void close() override
    {
        backend.log("in.close");
        halt();
    }

    // Relaxed: the flag guards no data; the device's lock orders the rest.
    bool failed() override { return broken.load(std::memory_order_relaxed); }
    void breakStream() { broken.store(true, std::memory_order_relaxed); }

    // Any thread but the device's.
    void post(const std::shared_ptr<InputJob>& job)
    {
        std::lock_guard lock(mutex);
        if (quitting || !worker.joinable()) {
            job->finished = true;
            return;
        }
        jobs.push_back(job);
        wake.notify_all();
    }

    void wait(const InputJob& job)
    {
        std::unique_lock lock(mutex);
        finishedWake.wait(lock, [&] { return job.finished; });
    }

    int queued() const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(queue.size());
    }

    std::thread::id threadId() const { return worker.get_id(); }

private:
    void run()
    {
        // As a real device announces itself; the recorder ignores both messages.
        callback(this, WAVE_MSG_OPEN, instance, nullptr, 0);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quitting || !jobs.empty(); });
            if (quitting)
                break;
            const std::shared_ptr<InputJob> job = jobs.front();
            lock.unlock();
            if (job->giveBack)
                giveBack();
            else if (!job->dropped.load(std::memory_order_relaxed))
                fill(*job);
            lock.lock();
            jobs.pop_front();
            job->finished = true;
            finishedWake.notify_all();
        }
        for (const auto& job : jobs)
            job->finished = true;
        jobs.clear();
        finishedWake.notify_all();
        lock.unlock();
        callback(this, WAVE_MSG_CLOSE, instance, nullptr, 0);
    }

    // Device thread.
    void fill(InputJob& job)
    {
        if (job.when)
            while (!job.dropped.load(std::memory_order_relaxed) && !job.when())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        for (int k = 0; k < job.count; ++k) {
            WaveHeader* h = nullptr;
            {
                std::unique_lock lock(mutex);
                const auto ready = [&] {
                    return running && !backend.vanished.load(std::memory_order_relaxed)
                        && !broken.load(std::memory_order_relaxed)
                        && static_cast<int>(queue.size()) > job.queuePosition;
                };
                if (job.waitForBuffers)
                    wake.wait(lock, [&] { return job.dropped.load(std::memory_order_relaxed) || ready(); });
                if (job.dropped.load(std::memory_order_relaxed) || !ready())
                    return;
                h = queue[static_cast<std::size_t>(job.queuePosition)];
                queue.erase(queue.begin() + job.queuePosition);
            }
            const std::vector<std::int16_t> counted = job.samples.empty() ? backend.nextCounterChunk()
                                                                          : std::vector<std::int16_t>{};
            deliver(*h, job.samples.empty() ? &counted : &job.samples);
            backend.logBufferCall("in.filled");
            callback(this, WAVE_MSG_DATA, instance, h, 0);
            ++job.filled;
        }
    }

    // Device thread: what a reset returns.
    void giveBack()
    {
        std::deque<WaveHeader*> returned;
        {
            std::lock_guard lock(mutex);
            returned.swap(queue);
        }
        const bool sound = backend.returnsSoundOnReset();
        for (WaveHeader* h : returned) {
            if (sound) {
                const std::vector<std::int16_t> counted = backend.nextCounterChunk();
                deliver(*h, &counted);
            } else {
                deliver(*h, nullptr);
            }
            callback(this, WAVE_MSG_DATA, instance, h, 0);
        }
    }

    // Device thread. The buffer is off the queue, so nothing else touches it.
    static void deliver(WaveHeader& h, const std::vector<std::int16_t>* samples)
    {
        std::uint32_t bytes = 0;
        if (samples) {
            const std::size_t given = std::min<std::size_t>(samples->size() * sizeof(std::int16_t),
                                                            h.bufferLength);
            std::memcpy(h.data, samples->data(), given);
            std::memset(h.data + given, 0, h.bufferLength - given);
            bytes = h.bufferLength;
        }
        // Relaxed: the callback reads the count on this thread.
        h.bytesRecorded.store(bytes, std::memory_order_relaxed);
        // Release: whoever acquires the done bit sees the samples.
        h.flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    }

    // Interface thread.
    void halt()
    {
        {
            std::lock_guard lock(mutex);
            quitting = true;
            for (const auto& job : jobs)
                job->dropped.store(true, std::memory_order_relaxed);
            wake.notify_all();
        }
        if (worker.joinable())
            worker.join();
        std::lock_guard lock(mutex);
        for (const auto& job : jobs)
            job->finished = true;
        jobs.clear();
        finishedWake.notify_all();
    }

    SimulatedWaveBackend& backend;
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    mutable std::mutex mutex;
    std::condition_variable wake;          // the device thread waits on it
    std::condition_variable finishedWake;  // whoever waits for a job
    std::deque<WaveHeader*> queue;
    std::deque<std::shared_ptr<InputJob>> jobs;
    bool running = false;
    bool quitting = false;
    std::atomic<bool> broken{false};
    std::thread worker;
};

SimulatedWaveBackend::SimulatedWaveBackend(Mode mode)
    : SimulatedWaveBackend(mode, inputNamed(std::getenv("MIRVANE_SIMULATED_INPUT")))
{
}

SimulatedWaveBackend::SimulatedWaveBackend(Mode mode, Input input) : runMode(mode), runInput(input)
{
    if (runMode == Mode::Realtime)
        clock = std::thread([this] { runClock(); });
}

SimulatedWaveBackend::~SimulatedWaveBackend()
{
    {
        std::lock_guard lock(mutex);
        clockQuit = true;
    }
    clockWake.notify_all();
    if (clock.joinable())
        clock.join();
}

std::unique_ptr<WaveOutDevice> SimulatedWaveBackend::createOutput()
{
    auto device = std::make_unique<SimulatedWaveOutDevice>(*this);
    std::lock_guard lock(mutex);
    outputs.push_back(device.get());
    return device;
}

std::unique_ptr<WaveInDevice> SimulatedWaveBackend::createInput()
{
    auto device = std::make_unique<SimulatedWaveInDevice>(*this);
    std::lock_guard lock(mutex);
    inputs.push_back(device.get());
    return device;
}

void SimulatedWaveBackend::scriptOutputOpens(std::vector<int> results)
{
    std::lock_guard lock(mutex);
    outputOpens.assign(results.begin(), results.end());
}

void SimulatedWaveBackend::scriptInputOpens(std::vector<int> results)
{
    std::lock_guard lock(mutex);
    inputOpens.assign(results.begin(), results.end());
}

void SimulatedWaveBackend::setInputStartResult(int result)
{
    std::lock_guard lock(mutex);
    inputStartResult = result;
}

void SimulatedWaveBackend::setResetReturnsSound(bool returnsSound)
{
    std::lock_guard lock(mutex);
    resetReturnsSound = returnsSound;
}

void SimulatedWaveBackend::vanish()
{
    vanished.store(true, std::memory_order_relaxed);
}

void SimulatedWaveBackend::reappear()
{
    vanished.store(false, std::memory_order_relaxed);
}

bool SimulatedWaveBackend::isVanished() const
{
    return vanished.load(std::memory_order_relaxed);
}

void SimulatedWaveBackend::failStreams()
{
    std::lock_guard lock(mutex);
    for (SimulatedWaveOutDevice* out : outputs)
        out->breakStream();
    for (SimulatedWaveInDevice* in : inputs)
        in->breakStream();
}

std::int64_t SimulatedWaveBackend::nowMilliseconds() const
{
    if (runMode == Mode::Realtime)
        return WaveBackend::nowMilliseconds();
    // Relaxed: a reading of the time only.
    return drivenClock.load(std::memory_order_relaxed);
}

void SimulatedWaveBackend::advanceClock(std::int64_t milliseconds)
{
    drivenClock.fetch_add(milliseconds, std::memory_order_relaxed);
}

std::vector<std::string> SimulatedWaveBackend::calls() const
{
    std::lock_guard lock(mutex);
    return callLog;
}

std::vector<std::string> SimulatedWaveBackend::takeCalls()
{
    std::lock_guard lock(mutex);
    return std::exchange(callLog, {});
}

int SimulatedWaveBackend::callCount(std::string_view call) const
{
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(callLog.begin(), callLog.end(), call));
}

std::vector<WaveFormat> SimulatedWaveBackend::formats() const
{
    std::lock_guard lock(mutex);
    return openFormats;
}

bool SimulatedWaveBackend::hasOutput() const
{
    std::lock_guard lock(mutex);
    return !outputs.empty();
}

bool SimulatedWaveBackend::hasInput() const
{
    std::lock_guard lock(mutex);
    return !inputs.empty();
}

int SimulatedWaveBackend::queuedOutput() const
{
    std::lock_guard lock(mutex);
    return outputs.empty() ? 0 : outputs.back()->queued();
}

int SimulatedWaveBackend::completeOutput(int count)
{
    std::lock_guard lock(mutex);
    return outputs.empty() ? 0 : outputs.back()->complete(count);
}

bool SimulatedWaveBackend::completeOutputAt(int queuePosition)
{
    std::lock_guard lock(mutex);
    return !outputs.empty() && outputs.back()->completeAt(queuePosition);
}

std::vector<const WaveHeader*> SimulatedWaveBackend::outputWrites() const
{
    std::lock_guard lock(mutex);
    return writes;
}

std::vector<std::vector<std::int16_t>> SimulatedWaveBackend::outputSamples() const
{
    std::lock_guard lock(mutex);
    return writtenSamples;
}

int SimulatedWaveBackend::queuedInput() const
{
    std::lock_guard lock(mutex);
    return inputs.empty() ? 0 : inputs.back()->queued();
}

std::vector<WaveHeader*> SimulatedWaveBackend::inputAdds() const
{
    std::lock_guard lock(mutex);
    return adds;
}

int SimulatedWaveBackend::fillInput(int count)
{
    return fillNewestInput(count, 0, {});
}

int SimulatedWaveBackend::fillInput(int count, std::vector<std::int16_t> samples)
{
    return fillNewestInput(count, 0, std::move(samples));
}

bool SimulatedWaveBackend::fillInputAt(int queuePosition)
{
    return queuePosition >= 0 && fillNewestInput(1, queuePosition, {}) == 1;
}

bool SimulatedWaveBackend::fillInputAt(int queuePosition, std::vector<std::int16_t> samples)
{
    return queuePosition >= 0 && fillNewestInput(1, queuePosition, std::move(samples)) == 1;
}

int SimulatedWaveBackend::fillNewestInput(int count, int queuePosition, std::vector<std::int16_t> samples)
{
    auto job = std::make_shared<InputJob>();
    job->count = count;
    job->queuePosition = queuePosition;
    job->samples = std::move(samples);
    SimulatedWaveInDevice* device = nullptr;
    {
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

void SimulatedWaveBackend::fillInputAsync(int count, std::function<bool()> when)
{
    auto job = std::make_shared<InputJob>();
    job->count = count;
    job->when = std::move(when);
    job->waitForBuffers = true;
    std::lock_guard lock(mutex);
    if (!inputs.empty())
        inputs.back()->post(job);
}

void SimulatedWaveBackend::waitForInput()
{
    fillNewestInput(0, 0, {});
}

std::thread::id SimulatedWaveBackend::inputThread() const
{
    std::lock_guard lock(mutex);
    return inputs.empty() ? std::thread::id() : inputs.back()->threadId();
}

SimulatedWaveBackend::Input SimulatedWaveBackend::inputNamed(const char* setting)
{
    return setting && std::string_view(setting) == "silence" ? Input::Silence : Input::Tone;
}

std::vector<std::int16_t> SimulatedWaveBackend::counterChunk(int n)
{
    return std::vector<std::int16_t>(CHUNK_SAMPLES, static_cast<std::int16_t>(n));
}

std::vector<std::int16_t> SimulatedWaveBackend::toneChunk()
{
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int s = 0; s < CHUNK_SAMPLES; ++s)
        chunk[s] = static_cast<std::int16_t>(
            std::lround(TONE_AMPLITUDE * std::sin(2.0 * std::numbers::pi * s / TONE_PERIOD_SAMPLES)));
    return chunk;
}

void SimulatedWaveBackend::log(const char* call)
{
    std::lock_guard lock(mutex);
    callLog.emplace_back(call);
}

int SimulatedWaveBackend::openAttempt(const char* call, const WaveFormat& format, std::deque<int>& script)
{
    std::lock_guard lock(mutex);
    callLog.emplace_back(call);
    openFormats.push_back(format);
    if (vanished.load(std::memory_order_relaxed))
        return WAVE_ERR_NO_DEVICE;
    if (script.empty())
        return WAVE_OK;
    const int result = script.front();
    script.pop_front();
    return result;
}

void SimulatedWaveBackend::logBufferCall(const char* call)
{
    if (runMode == Mode::Driven)
        log(call);
}

// Hours of realtime sound would pile up records nobody reads, so realtime
// mode keeps only the rare calls that open, start and stop a device.
void SimulatedWaveBackend::recordWrite(const WaveHeader& header)
{
    if (runMode != Mode::Driven)
        return;
    std::vector<std::int16_t> samples(header.bufferLength / sizeof(std::int16_t));
    std::memcpy(samples.data(), header.data, samples.size() * sizeof(std::int16_t));
    std::lock_guard lock(mutex);
    callLog.emplace_back("out.write");
    writes.push_back(&header);
    writtenSamples.push_back(std::move(samples));
}

void SimulatedWaveBackend::recordAdd(WaveHeader& header)
{
    if (runMode != Mode::Driven)
        return;
    std::lock_guard lock(mutex);
    callLog.emplace_back("in.add");
    adds.push_back(&header);
}

int SimulatedWaveBackend::startResult()
{
    std::lock_guard lock(mutex);
    callLog.emplace_back("in.start");
    return inputStartResult;
}

bool SimulatedWaveBackend::returnsSoundOnReset()
{
    std::lock_guard lock(mutex);
    return resetReturnsSound && !vanished.load(std::memory_order_relaxed);
}

std::vector<std::int16_t> SimulatedWaveBackend::nextCounterChunk()
{
    std::lock_guard lock(mutex);
    return counterChunk(++counter);
}

void SimulatedWaveBackend::forget(const SimulatedWaveOutDevice* device)
{
    std::lock_guard lock(mutex);
    std::erase(outputs, device);
}

void SimulatedWaveBackend::forget(const SimulatedWaveInDevice* device)
{
    std::lock_guard lock(mutex);
    std::erase(inputs, device);
}

// Clock thread. A steady 0.1 s per buffer, as a sound card keeps time; when
// the thread falls behind it catches up, as a card delivers what it recorded.
void SimulatedWaveBackend::runClock()
{
    // Silence is a whole chunk of zeros, not an empty one: an empty job fills
    // from the counter.
    const std::vector<std::int16_t> sound =
        runInput == Input::Silence ? std::vector<std::int16_t>(CHUNK_SAMPLES, 0) : toneChunk();
    std::unique_lock lock(mutex);
    auto next = std::chrono::steady_clock::now() + CLOCK_PERIOD;
    while (!clockWake.wait_until(lock, next, [&] { return clockQuit; })) {
        next += CLOCK_PERIOD;
        for (SimulatedWaveOutDevice* out : outputs)
            out->complete(1);
        for (SimulatedWaveInDevice* in : inputs) {
            auto job = std::make_shared<InputJob>();
            job->count = 1;
            job->samples = sound;
            in->post(job);
        }
    }
}

}  // namespace mirvane
