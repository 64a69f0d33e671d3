#pragma once

// Devices of a machine without sound: every open fails with
// WAVE_ERR_NO_DEVICE, which is not worth another try, so starting the player
// or recorder returns at once and the position stands still.

#include "audio/wavebackend.h"

namespace mirvane {

class NullWaveOutDevice : public WaveOutDevice {
public:
    int open(const WaveFormat& format) override;
    // Never reached, since open fails.
    void prepare(WaveHeader&) override {}
    void write(WaveHeader&) override {}
    void reset() override {}
    void unprepare(WaveHeader&) override {}
    void close() override {}
};

class NullWaveInDevice : public WaveInDevice {
public:
    int open(const WaveFormat& format, WaveInCallback callback, void* instance) override;
    // Never reached, since open fails.
    void prepare(WaveHeader&) override {}
    void addBuffer(WaveHeader&) override {}
    int start() override { return WAVE_ERR_NO_DEVICE; }
    void reset() override {}
    void stop() override {}
    void unprepare(WaveHeader&) override {}
    void close() override {}
};

class NullWaveBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override;
    std::unique_ptr<WaveInDevice> createInput() override;
};

// The process-wide null backend.
WaveBackend& nullWaveBackend();

}  // namespace mirvane
