#pragma once

// Takes chunks from the wave-in device through a ring of buffers and hands
// each filled one to the store. Two threads meet here without a lock:
// - interface thread: start, requeueDone, stop, getNextChunk;
// - device thread: waveInCallback, which only delivers one chunk.
// They share nextChunk and stopRequest, and the done bits in the headers.

#include "audio/wavedevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace mirvane {

class SampleProcessor;
class WaveBackend;

class WaveRecorder {
public:
    // What the latest start() did, for whoever tells the user about the
    // microphone. serial grows with every start of any recorder in the
    // process (0: never started), so a watcher that moves from one lecture to
    // another still knows which starts it has already seen.
    struct StartRecord {
        int result = WAVE_OK;
        int startChunk = 0;
        unsigned serial = 0;
    };

    // bufferBytes must be one chunk: the processor takes whole chunks.
    WaveRecorder(int bufferCount, int bufferBytes, SampleProcessor& processor, WaveBackend& backend);
    ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    // Opens the device, queues the ring and starts it. Returns the open or
    // start result; on any failure the device is closed again.
    int start(int startChunk);
    // Gives every buffer the callback has handed over back to the device.
    // A device whose stream broke, or that has delivered nothing for
    // WAVE_STALL_MS, is closed instead: the recording ends there, what came
    // before is the processor's, and wasLost() says so.
    void requeueDone();
    // Stops delivery by handshake with the callback, then closes the device.
    // Nothing reaches the processor once it returns. A device that is gone
    // (as above) is not waited for.
    void stop();

    static void waveInCallback(WaveInDevice* device, unsigned message, void* instance,
                               WaveHeader* header, std::uintptr_t param);

    StartRecord lastStart() const { return lastStart_; }
    int lastStartResult() const { return lastStart_.result; }
    // requeueDone gave up the device of the latest start.
    bool wasLost() const { return lost; }
    int getNextChunk() const { return nextChunk.load(std::memory_order_relaxed); }
    bool isActive() const { return active; }
    int getStopRequest() const { return stopRequest.load(std::memory_order_acquire); }
    void setSleep(SleepFunction sleep) { sleepFor = std::move(sleep); }
    // How long stop() waits for the callback's acknowledgement before it
    // relies on closing the device instead.
    void setStopTimeout(std::chrono::milliseconds timeout) { stopTimeout = timeout; }

private:
    struct WaveInBuffer : ChunkBuffer {  // header.user points back at this buffer
        // Set by the callback when it is done with the buffer. A device marks
        // the buffer done before it calls back, so the done bit alone would
        // let the interface thread queue it again (clearing bytesRecorded)
        // while the callback still reads it.
        std::atomic<bool> handedOver{false};
    };

    static constexpr int STOP_NONE = 0;
    static constexpr int STOP_REQUESTED = 1;
    static constexpr int STOP_ACKNOWLEDGED = 2;

    int startDevice(int startChunk);
    void deliver(WaveInBuffer& buffer);
    // The device's stream broke, or nothing came for WAVE_STALL_MS.
    bool deviceGone();
    // With the stop requested: the device closed, delivering nothing more.
    void shutDown();
    void closeDevice();

    std::unique_ptr<WaveInDevice> device;
    bool active = false;
    std::atomic<int> stopRequest{STOP_NONE};
    std::unique_ptr<WaveInBuffer[]> buffers;
    int bufferCount;
    SampleProcessor& processor;
    // Written by the callback only while the device runs; the interface thread
    // reads it for the position and sets it before the device starts.
    std::atomic<int> nextChunk{0};
    WaveBackend& backend;
    StartRecord lastStart_;  // interface thread only
    // Interface thread only: the position when it was last seen to move, and
    // when that was on the backend's clock.
    int progressChunk = 0;
    std::int64_t progressAt = 0;
    bool lost = false;
    SleepFunction sleepFor = sleepMilliseconds;
    std::chrono::milliseconds stopTimeout{1000};
};

}  // namespace mirvane
