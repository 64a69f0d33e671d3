/*
 * Stands in for sound hardware: headers wait in a queue per device until something finishes them.
 * A tick completes the front buffer of each registered output on the caller's thread, but only
 * posts a job to each input, whose own worker takes a buffer, fills it and runs the recorder's
 * callback. The backend lists devices by bare pointer, and a recording device leaves the list
 * before its worker is joined. A tick takes the backend's mutex first and a device's second, so
 * nothing may call into the backend's list while holding a device's mutex.
 */
#include "audio/simulatedwavedevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mirvane {

namespace {

// One buffer of the clock's sound.
class ChunkFill : public SimulatedInputJob {
public:
    explicit ChunkFill(const std::vector<std::int16_t>& chunk) : sound(chunk) {}
    void run(SimulatedWaveInDevice& device) override
    {
        // Does not wait: when the device is stopped or has no buffer queued, this chunk is lost,
        // as sound is on a card nobody feeds.
        if (WaveHeader* h = device.take(*this, 0, false))
            device.fill(*h, sound);
    }

private:
    // A copy, because the job runs on the worker after tick() has returned.
    const std::vector<std::int16_t> sound;
};

}  // namespace

// A reset: every queued buffer goes back.
struct SimulatedWaveInDevice::GiveBack : SimulatedInputJob {
    void run(SimulatedWaveInDevice& device) override { device.giveBack(); }
};

std::unique_ptr<WaveOutDevice> SimulatedWaveDevices::createOutput()
{
    auto device = std::make_unique<SimulatedWaveOutDevice>(*this);
    std::lock_guard lock(mutex);
    // The caller owns the device and the list only points at it, so the device has to be forgotten
    // before its memory goes.
    outputs.push_back(device.get());
    return device;
}

std::unique_ptr<WaveInDevice> SimulatedWaveDevices::createInput()
{
    auto device = std::make_unique<SimulatedWaveInDevice>(*this);
    std::lock_guard lock(mutex);
    inputs.push_back(device.get());
    return device;
}

// Two lectures may be open, so a tick drives every device, not the newest.
void SimulatedWaveDevices::tick(const std::vector<std::int16_t>& sound)
{
    // Held for the whole pass, so forget() waits for a running tick and no pointer goes stale
    // halfway.
    std::lock_guard lock(mutex);
    for (SimulatedWaveOutDevice* out : outputs)
        out->complete(1);
    // One job per device: its finished flag is guarded by that device's mutex.
    for (SimulatedWaveInDevice* in : inputs)
        in->post(std::make_shared<ChunkFill>(sound));
}

int SimulatedWaveDevices::openResult(const char*, const WaveFormat&)
{
    return WAVE_OK;
}

int SimulatedWaveDevices::startResult()
{
    return WAVE_OK;
}

void SimulatedWaveDevices::called(const char*) {}

void SimulatedWaveDevices::bufferCalled(const char*) {}

void SimulatedWaveDevices::written(const WaveHeader&) {}

void SimulatedWaveDevices::added(WaveHeader&) {}

bool SimulatedWaveDevices::resetReturnsSound()
{
    return false;
}

std::vector<std::int16_t> SimulatedWaveDevices::resetChunk()
{
    return {};
}

bool SimulatedWaveDevices::present() const
{
    return true;
}

void SimulatedWaveDevices::forget(const SimulatedWaveOutDevice* device)
{
    std::lock_guard lock(mutex);
    std::erase(outputs, device);
}

void SimulatedWaveDevices::forget(const SimulatedWaveInDevice* device)
{
    std::lock_guard lock(mutex);
    std::erase(inputs, device);
}

int SimulatedWaveOutDevice::open(const WaveFormat& format)
{
    return backend.openResult("out.open", format);
}

void SimulatedWaveOutDevice::prepare(WaveHeader&)
{
    backend.bufferCalled("out.prepare");
}

void SimulatedWaveOutDevice::write(WaveHeader& header)
{
    // Told before the header is queued, while no tick can finish it yet.
    backend.written(header);
    std::lock_guard lock(mutex);
    // Relaxed: the lock hands the header to whoever finishes it.
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    queue.push_back(&header);
}

void SimulatedWaveOutDevice::reset()
{
    backend.called("out.reset");
    std::lock_guard lock(mutex);
    for (WaveHeader* h : queue)
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    queue.clear();
}

void SimulatedWaveOutDevice::unprepare(WaveHeader&)
{
    backend.bufferCalled("out.unprepare");
}

void SimulatedWaveOutDevice::close()
{
    backend.called("out.close");
    std::lock_guard lock(mutex);
    // Drops the pointers without setting the done bit; a caller that waits for its headers resets
    // first.
    queue.clear();
}

int SimulatedWaveOutDevice::complete(int count)
{
    int done = 0;
    // Finishing the front moves the next buffer to position 0. With two queued and a count of 3,
    // this returns 2.
    while (done < count && completeAt(0))
        ++done;
    return done;
}

bool SimulatedWaveOutDevice::completeAt(int position)
{
    std::lock_guard lock(mutex);
    if (!backend.present() || broken.load(std::memory_order_relaxed) || position < 0
        || position >= static_cast<int>(queue.size()))
        return false;
    // Release: the player acquires the bit before it overwrites the data.
    queue[position]->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    // The player may see the bit and write the same header again at once; the lock makes that
    // write wait until the old entry is gone.
    queue.erase(queue.begin() + position);
    return true;
}

SimulatedWaveInDevice::~SimulatedWaveInDevice()
{
    // Off the list first, so that no tick posts to a device being torn down; then the worker,
    // which uses the members, is joined.
    backend.forget(this);
    halt();
}

int SimulatedWaveInDevice::open(const WaveFormat& format, WaveInCallback cb, void* inst)
{
    const int result = backend.openResult("in.open", format);
    // A device already open keeps its first callback and worker, since run() reads the callback
    // without a lock.
    if (result != WAVE_OK || worker.joinable())
        return result;
    callback = cb;
    instance = inst;
    worker = std::thread([this] { run(); });
    return result;
}

void SimulatedWaveInDevice::prepare(WaveHeader&)
{
    backend.bufferCalled("in.prepare");
}

void SimulatedWaveInDevice::addBuffer(WaveHeader& header)
{
    backend.added(header);
    std::lock_guard lock(mutex);
    // Relaxed: the lock hands the header to the device thread.
    header.bytesRecorded.store(0, std::memory_order_relaxed);
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    queue.push_back(&header);
    wake.notify_all();
}

int SimulatedWaveInDevice::start()
{
    const int result = backend.startResult();
    if (result == WAVE_OK) {
        std::lock_guard lock(mutex);
        running = true;
    }
    return result;
}

void SimulatedWaveInDevice::reset()
{
    backend.called("in.reset");
    auto job = std::make_shared<GiveBack>();
    {
        std::lock_guard lock(mutex);
        running = false;
        // The running job is still in the list, so a fill waiting in take() gives up too; the
        // notify in post() wakes it.
        for (const auto& pending : jobs)
            pending->droppedFlag.store(true, std::memory_order_relaxed);
        if (!worker.joinable()) {
            // Never opened: nothing to call back, but the promise holds.
            for (WaveHeader* h : queue)
                h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
            queue.clear();
            return;
        }
    }
    post(job);
    // Returns once the queued buffers are back and their callbacks are over. Never call this from
    // the callback: the worker would wait for itself.
    wait(*job);
}

void SimulatedWaveInDevice::stop()
{
    backend.called("in.stop");
    std::lock_guard lock(mutex);
    running = false;
}

void SimulatedWaveInDevice::unprepare(WaveHeader&)
{
    backend.bufferCalled("in.unprepare");
}

void SimulatedWaveInDevice::close()
{
    backend.called("in.close");
    halt();
}

void SimulatedWaveInDevice::post(const std::shared_ptr<SimulatedInputJob>& job)
{
    std::lock_guard lock(mutex);
    // No worker will run the job, so it counts as finished at once and wait() cannot hang on it.
    if (quitting || !worker.joinable()) {
        job->finished = true;
        return;
    }
    jobs.push_back(job);
    wake.notify_all();
}

void SimulatedWaveInDevice::wait(const SimulatedInputJob& job)
{
    std::unique_lock lock(mutex);
    finishedWake.wait(lock, [&] { return job.finished; });
}

// Device thread.
void SimulatedWaveInDevice::run()
{
    // As a real device announces itself; the recorder ignores both messages.
    callback(this, WAVE_MSG_OPEN, instance, nullptr, 0);
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return quitting || !jobs.empty(); });
        if (quitting)
            break;
        // Stays at the front while it runs, so that reset() and halt() can still mark it dropped.
        const std::shared_ptr<SimulatedInputJob> job = jobs.front();
        // The job locks the mutex itself, and its callback may queue a buffer again.
        lock.unlock();
        // A dropped fill takes no buffer; a reset's job runs all the same.
        job->run(*this);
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

WaveHeader* SimulatedWaveInDevice::take(const SimulatedInputJob& job, int position, bool waitForIt)
{
    std::unique_lock lock(mutex);
    const auto ready = [&] {
        return running && backend.present() && !broken.load(std::memory_order_relaxed)
            && static_cast<int>(queue.size()) > position;
    };
    if (waitForIt)
        wake.wait(lock, [&] { return job.dropped() || ready(); });
    if (job.dropped() || !ready())
        return nullptr;
    // From here reset() cannot find the header, so the caller must pass it to fill(). Position 1
    // needs two queued buffers and leaves the first in place.
    WaveHeader* h = queue[static_cast<std::size_t>(position)];
    queue.erase(queue.begin() + position);
    return h;
}

void SimulatedWaveInDevice::fill(WaveHeader& h, const std::vector<std::int16_t>& samples)
{
    deliver(h, &samples);
    backend.bufferCalled("in.filled");
    callback(this, WAVE_MSG_DATA, instance, &h, 0);
}

// Device thread: what a reset returns.
void SimulatedWaveInDevice::giveBack()
{
    std::deque<WaveHeader*> returned;
    {
        std::lock_guard lock(mutex);
        // Emptied in one go: the callbacks run unlocked, and a buffer they add joins the new
        // queue, not this loop.
        returned.swap(queue);
    }
    const bool sound = backend.resetReturnsSound();
    for (WaveHeader* h : returned) {
        if (sound) {
            const std::vector<std::int16_t> chunk = backend.resetChunk();
            deliver(*h, &chunk);
        } else {
            deliver(*h, nullptr);
        }
        callback(this, WAVE_MSG_DATA, instance, h, 0);
    }
}

// Device thread. The buffer is off the queue, so nothing else touches it.
void SimulatedWaveInDevice::deliver(WaveHeader& h, const std::vector<std::int16_t>* samples)
{
    std::uint32_t bytes = 0;
    if (samples) {
        // A long chunk is cut and a short one padded: 1000 samples in a 4410-byte buffer give 2000
        // bytes of sound, 2410 of zeros and a count of 4410. Without samples the count is 0 and
        // the data stays as it was.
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
void SimulatedWaveInDevice::halt()
{
    {
        std::lock_guard lock(mutex);
        quitting = true;
        // Frees a job blocked in take(), which would otherwise keep the join waiting.
        for (const auto& job : jobs)
            job->droppedFlag.store(true, std::memory_order_relaxed);
        wake.notify_all();
    }
    // Joined without the lock, which the worker needs to leave run(). A second call, from the
    // destructor after close(), finds nothing to join.
    if (worker.joinable())
        worker.join();
    std::lock_guard lock(mutex);
    for (const auto& job : jobs)
        job->finished = true;
    jobs.clear();
    finishedWake.notify_all();
}

}  // namespace mirvane
