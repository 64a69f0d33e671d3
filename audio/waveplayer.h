#pragma once

// Sends chunks to the wave-out device through a ring of buffers, pulling each
// one from the store by its board-relative index. Interface thread only: the
// ring is refilled by polling the done bits from the timer tick.

#include "audio/wavedevice.h"

#include <cstdint>
#include <memory>

namespace mirvane {

class SampleProvider;
class WaveBackend;

class WavePlayer {
public:
    // bufferBytes must be one chunk: the provider hands out whole chunks.
    WavePlayer(int bufferCount, int bufferBytes, SampleProvider& provider, WaveBackend& backend);
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Opens the device and queues the whole ring from startChunk on. Returns
    // the open result; the player stays closed unless it is WAVE_OK.
    int start(int startChunk);
    // Refills every buffer the device has finished with, in ring order. A
    // device whose stream broke, or that has finished none for WAVE_STALL_MS,
    // is closed instead, and wasLost() says so.
    void refillDone();
    void stop();

    int getNextChunk() const { return nextChunk; }
    // The serial of the latest start (see nextStartSerial), 0 before the first.
    unsigned lastStartSerial() const { return lastStartSerial_; }
    bool isActive() const { return active; }
    // refillDone gave up the device of the latest start.
    bool wasLost() const { return lost; }
    void setSleep(SleepFunction sleep) { sleepFor = std::move(sleep); }

private:
    using WaveOutBuffer = ChunkBuffer;

    void send(WaveOutBuffer& buffer);
    // The device's stream broke, or the position has not moved for WAVE_STALL_MS.
    bool deviceGone();

    std::unique_ptr<WaveOutDevice> device;
    bool active = false;
    std::unique_ptr<WaveOutBuffer[]> buffers;
    int bufferCount;
    SampleProvider& provider;
    int nextChunk = 0;
    unsigned lastStartSerial_ = 0;
    // The position when it was last seen to move, and when, on the backend's clock.
    int progressChunk = 0;
    std::int64_t progressAt = 0;
    bool lost = false;
    WaveBackend& backend;
    SleepFunction sleepFor = sleepMilliseconds;
};

}  // namespace mirvane
