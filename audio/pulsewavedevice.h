#pragma once

// Wave devices on a PulseAudio server through libpulse's asynchronous API:
// the default sink and source, one stream each, on a connection of their own.
// The stream callbacks, on the connection's loop thread, only move bytes
// between the stream and the queued headers (wavequeue.h).

#include "audio/pulseconnection.h"
#include "audio/wavebackend.h"
#include "audio/wavequeue.h"

#include <cstdint>
#include <memory>

struct pa_stream;
struct pa_time_event;

namespace mirvane {

class PulseWaveOutDevice : public WaveOutDevice {
public:
    // Uses the connection if given, else connects when opened.
    explicit PulseWaveOutDevice(std::unique_ptr<PulseConnection> connection = nullptr);
    ~PulseWaveOutDevice() override;

    int open(const WaveFormat& format) override;
    void prepare(WaveHeader& header) override;
    void write(WaveHeader& header) override;
    void reset() override;
    void unprepare(WaveHeader& header) override;
    void close() override;
    bool failed() override;

    // Loop thread: the stream wants bytes, or the clock may have passed the
    // end of a buffer.
    void fill();
    void updateHeard();
    // Loop thread: the server's report on the stream's timing has come.
    void timingUpdated();

private:
    int connectStream();
    void dropStream();
    // Loop thread: the bytes of the stream heard by now, from the server's
    // latest report; false when there is none yet.
    bool heardBytes(std::uint64_t& heard) const;
    void requestTiming();

    std::unique_ptr<PulseConnection> connection;
    pa_stream* stream = nullptr;
    pa_time_event* timer = nullptr;
    pa_operation* timing = nullptr;  // a report asked for and not come yet
    bool started = false;  // uncorked; interface thread only
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    WaveOutQueue queue;
};

class PulseWaveInDevice : public WaveInDevice {
public:
    explicit PulseWaveInDevice(std::unique_ptr<PulseConnection> connection = nullptr);
    ~PulseWaveInDevice() override;

    int open(const WaveFormat& format, WaveInCallback callback, void* instance) override;
    void prepare(WaveHeader& header) override;
    void addBuffer(WaveHeader& header) override;
    int start() override;
    void reset() override;
    void stop() override;
    void unprepare(WaveHeader& header) override;
    void close() override;
    bool failed() override;

    // Loop thread: recorded bytes are waiting.
    void take();

private:
    void dropStream();

    std::unique_ptr<PulseConnection> connection;
    pa_stream* stream = nullptr;
    WaveInCallback callback = nullptr;
    void* instance = nullptr;
    WaveInQueue queue;
};

// MIRVANE_AUDIO=pulse: every device connects to the server when it opens.
std::unique_ptr<WaveBackend> makePulseBackend();

}  // namespace mirvane
