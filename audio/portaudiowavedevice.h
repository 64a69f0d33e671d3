#pragma once

// Wave devices on PortAudio: the default input and output device, opened in
// the format the store asks for. PortAudio's stream callback only moves bytes
// between the stream and the queued headers (wavequeue.h).

#include "audio/wavebackend.h"
#include "audio/wavequeue.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mirvane {

// Pa_Initialize for as long as a backend or one of its devices lives.
class PortAudioSession;

// Devices are made by the backend; a device keeps the library initialised
// until it is destroyed.
class PortAudioWaveOutDevice : public WaveOutDevice {
public:
    explicit PortAudioWaveOutDevice(std::shared_ptr<PortAudioSession> session);
    ~PortAudioWaveOutDevice() override;

    int open(const WaveFormat& format) override;
    void prepare(WaveHeader& header) override;
    void write(WaveHeader& header) override;
    void reset() override;
    void unprepare(WaveHeader& header) override;
    void close() override;
    // Interface thread: the done bits of what the clock says has been heard.
    void markHeard() override;
    bool failed() override;

    // PortAudio's thread: all the stream callback does. ahead is how long
    // until the first frame of out is heard, negative when the host cannot say.
    void renderFrames(void* out, unsigned long frames, double ahead);

private:
    static constexpr std::int64_t NOT_YET = INT64_MIN;

    void startStream();

    std::shared_ptr<PortAudioSession> session;
    void* stream = nullptr;  // PaStream
    bool running = false;
    unsigned bytesPerFrame = 0;
    unsigned bytesPerSecond = 0;
    // Sound written while the stream stands, and how much of it starts it.
    std::uint64_t waitingBytes = 0;
    std::uint64_t startBytes = 0;
    double fallbackDelay = 0;  // seconds; the stream's own latency figure
    // When the stream's first byte was (or will be) heard, in nanoseconds of
    // the steady clock, as the latest callback worked it out; NOT_YET before
    // the first. Written by PortAudio's thread, read by the interface thread.
    std::atomic<std::int64_t> heardOrigin{NOT_YET};
    WaveOutQueue queue;
};

class PortAudioWaveInDevice : public WaveInDevice {
public:
    explicit PortAudioWaveInDevice(std::shared_ptr<PortAudioSession> session);
    ~PortAudioWaveInDevice() override;

    int open(const WaveFormat& format, WaveInCallback callback, void* instance) override;
    void prepare(WaveHeader& header) override;
    void addBuffer(WaveHeader& header) override;
    int start() override;
    void reset() override;
    void stop() override;
    void unprepare(WaveHeader& header) override;
    void close() override;
    bool failed() override;

    // PortAudio's thread: all the stream callback does.
    void captureFrames(const void* in, unsigned long frames);

private:
    std::shared_ptr<PortAudioSession> session;
    void* stream = nullptr;  // PaStream
    bool running = false;
    unsigned bytesPerFrame = 0;
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    WaveInQueue queue;
};

// Initialises PortAudio when the first device is made, not before, so that
// commands that never sound do not pay for (or print) the device scan.
// Devices found at that moment are the ones this backend knows until an open
// finds no device; the next device made then scans again.
std::unique_ptr<WaveBackend> makePortAudioBackend();

}  // namespace mirvane
