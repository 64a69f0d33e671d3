#pragma once

// Devices that accept everything and never make a sound: for machines without
// audio and for runs that must stay quiet. Nothing completes until reset, and
// no thread is started, so the input callback only ever runs inside reset().

#include "audio/wavebackend.h"

#include <vector>

namespace mirvane {

class NullWaveOutDevice : public WaveOutDevice {
public:
    int open(const WaveFormat& format) override;
    void prepare(WaveHeader& header) override;
    void write(WaveHeader& header) override;
    void reset() override;
    void unprepare(WaveHeader& header) override;
    void close() override;

private:
    std::vector<WaveHeader*> queued;
};

class NullWaveInDevice : public WaveInDevice {
public:
    int open(const WaveFormat& format, WaveInCallback callback, void* instance) override;
    void prepare(WaveHeader& header) override;
    void addBuffer(WaveHeader& header) override;
    int start() override;
    void reset() override;
    void stop() override;
    void unprepare(WaveHeader& header) override;
    void close() override;

private:
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    std::vector<WaveHeader*> queued;
};

class NullWaveBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override;
    std::unique_ptr<WaveInDevice> createInput() override;
};

// The process-wide null backend.
WaveBackend& nullWaveBackend();

}  // namespace mirvane
