#pragma once

// Wave devices without a sound card, and the backend base that makes them.
// A device finishes an output buffer or fills an input buffer only when its
// backend says so: the program's simulated backend on a steady clock
// (simulatedwavebackend.h), a test's own backend when the test asks. Every
// input callback runs on the input device's own thread, as a real device
// calls back.
//
// Threads: createOutput/createInput and the device operations on the
// interface thread; the backend's requests from any thread but an input
// device's own.

#include "audio/wavebackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirvane {

class SimulatedWaveOutDevice;
class SimulatedWaveInDevice;

class SimulatedWaveDevices : public WaveBackend {
public:
    // Every device made here must be destroyed first.
    ~SimulatedWaveDevices() override = default;
    SimulatedWaveDevices(const SimulatedWaveDevices&) = delete;
    SimulatedWaveDevices& operator=(const SimulatedWaveDevices&) = delete;

    std::unique_ptr<WaveOutDevice> createOutput() final;
    std::unique_ptr<WaveInDevice> createInput() final;

protected:
    SimulatedWaveDevices() = default;

    // A tenth of a second of a sound card: every output finishes its oldest
    // buffer and every input fills its oldest with sound.
    void tick(const std::vector<std::int16_t>& sound);

    // What the devices ask and tell their backend, on the interface thread
    // unless said otherwise, never with a device lock held but for present().
    // The defaults are a device that always works and keeps no record.
    // call is "out.open" or "in.open".
    virtual int openResult(const char* call, const WaveFormat& format);
    virtual int startResult();
    // Resets, stops and closes.
    virtual void called(const char* call);
    // Prepares and unprepares, and "in.filled" on the input device's thread.
    virtual void bufferCalled(const char* call);
    virtual void written(const WaveHeader& header);
    virtual void added(WaveHeader& header);
    // Input device's thread: whether a reset hands its queued buffers back
    // holding sound, and the sound each one then holds.
    virtual bool resetReturnsSound();
    virtual std::vector<std::int16_t> resetChunk();
    // Any thread, under a device's lock, so it takes no lock: a device that
    // is not there finishes and fills nothing.
    virtual bool present() const;

    // Lock order: this mutex before any device's own.
    mutable std::mutex mutex;
    // Every device that exists, oldest first.
    std::vector<SimulatedWaveOutDevice*> outputs;
    std::vector<SimulatedWaveInDevice*> inputs;

private:
    friend class SimulatedWaveOutDevice;
    friend class SimulatedWaveInDevice;
    void forget(const SimulatedWaveOutDevice* device);
    void forget(const SimulatedWaveInDevice* device);
};

// A piece of work for an input device's thread. Posted, it runs once on
// that thread; a reset or close drops the jobs still waiting, and a dropped
// job takes no buffer.
class SimulatedInputJob {
public:
    virtual ~SimulatedInputJob() = default;
    // Device thread.
    virtual void run(SimulatedWaveInDevice& device) = 0;
    // Set by reset and close; a job that waits checks it at every step.
    bool dropped() const { return droppedFlag.load(std::memory_order_relaxed); }

private:
    friend class SimulatedWaveInDevice;
    std::atomic<bool> droppedFlag{false};
    bool finished = false;  // under the device's mutex
};

class SimulatedWaveOutDevice : public WaveOutDevice {
public:
    explicit SimulatedWaveOutDevice(SimulatedWaveDevices& owner) : backend(owner) {}
    ~SimulatedWaveOutDevice() override { backend.forget(this); }

    int open(const WaveFormat& format) override;
    void prepare(WaveHeader&) override;
    void write(WaveHeader& header) override;
    void reset() override;
    void unprepare(WaveHeader&) override;
    void close() override;
    // Relaxed: the flag guards no data; the queue's lock orders the rest.
    bool failed() override { return broken.load(std::memory_order_relaxed); }

    // --- The backend's side, any thread. Finishing marks a buffer done with
    // release order and takes it off the queue.
    // The stream breaks, as when the sound server dies under it: nothing
    // finishes on it any more.
    void breakStream() { broken.store(true, std::memory_order_relaxed); }
    // The count oldest queued buffers; returns how many were finished.
    int complete(int count);
    // The queued buffer at position (0 the oldest), ahead of the others.
    bool completeAt(int position);
    int queued() const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(queue.size());
    }

private:
    SimulatedWaveDevices& backend;
    mutable std::mutex mutex;
    std::deque<WaveHeader*> queue;
    std::atomic<bool> broken{false};
};

// Fills and resets run on the device's own thread, started by a successful
// open and ended by close, so no callback runs once close has returned. A
// successful open and the close also call back, with WAVE_MSG_OPEN and
// WAVE_MSG_CLOSE, on the same thread.
class SimulatedWaveInDevice : public WaveInDevice {
public:
    explicit SimulatedWaveInDevice(SimulatedWaveDevices& owner) : backend(owner) {}
    ~SimulatedWaveInDevice() override;

    int open(const WaveFormat& format, WaveInCallback cb, void* inst) override;
    void prepare(WaveHeader&) override;
    void addBuffer(WaveHeader& header) override;
    int start() override;
    void reset() override;
    void stop() override;
    void unprepare(WaveHeader&) override;
    void close() override;
    // Relaxed: the flag guards no data; the device's lock orders the rest.
    bool failed() override { return broken.load(std::memory_order_relaxed); }

    // --- The backend's side, any thread but the device's.
    void breakStream() { broken.store(true, std::memory_order_relaxed); }
    void post(const std::shared_ptr<SimulatedInputJob>& job);
    // Until the job is done or dropped.
    void wait(const SimulatedInputJob& job);

    // --- A job's side, on the device thread.
    // The queued buffer at position (0 the oldest), off the queue, if the
    // device is open, started and present and the job not dropped; with
    // waitForIt, once that holds or the job is dropped. Null if not.
    WaveHeader* take(const SimulatedInputJob& job, int position, bool waitForIt);
    // Fills a buffer taken whole, with the samples (shorter: the rest zero),
    // marks it done (release) and hands it to the callback with WAVE_MSG_DATA.
    void fill(WaveHeader& h, const std::vector<std::int16_t>& samples);
    int queued() const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(queue.size());
    }
    // A default id until a successful open.
    std::thread::id threadId() const { return worker.get_id(); }

private:
    struct GiveBack;
    void run();
    void giveBack();
    static void deliver(WaveHeader& h, const std::vector<std::int16_t>* samples);
    void halt();

    SimulatedWaveDevices& backend;
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    mutable std::mutex mutex;
    std::condition_variable wake;          // the device thread waits on it
    std::condition_variable finishedWake;  // whoever waits for a job
    std::deque<WaveHeader*> queue;
    std::deque<std::shared_ptr<SimulatedInputJob>> jobs;
    bool running = false;
    bool quitting = false;
    std::atomic<bool> broken{false};
    std::thread worker;
};

}  // namespace mirvane
