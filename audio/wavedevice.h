#pragma once

// The wave operations the player and recorder need, in the shape of the
// classic multimedia wave functions: open with a format, prepare and queue
// buffer headers, done bits, reset, close, and for input a callback on the
// device's own thread for every filled buffer. Backends (wavebackend.h) make
// the devices: the null and the simulated ones here, and the sound card's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirvane {

// Result codes of open and start. Only the four marked ones are worth another try.
constexpr int WAVE_OK = 0;
constexpr int WAVE_ERR_FAILED = 1;         // unspecified failure
constexpr int WAVE_ERR_NOT_ENABLED = 3;    // retryable
constexpr int WAVE_ERR_ALLOCATED = 4;      // retryable: another program holds the device
constexpr int WAVE_ERR_NO_DEVICE = 6;      // no driver or no such device
constexpr int WAVE_ERR_NOT_SUPPORTED = 8;  // retryable
constexpr int WAVE_ERR_BAD_FORMAT = 32;    // retryable

bool isRetryableOpenError(int code);

constexpr int WAVE_OPEN_ATTEMPTS = 14;
constexpr int WAVE_OPEN_RETRY_MS = 250;

// A device that has moved no buffer for this long while buffers are queued
// is taken for gone: a microphone delivers a chunk every 0.1 s and a card
// plays one, and a lecturer must not go on talking into a dead one.
constexpr int WAVE_STALL_MS = 1000;

// Messages an input device passes to its callback.
constexpr unsigned WAVE_MSG_OPEN = 0x3BE;
constexpr unsigned WAVE_MSG_CLOSE = 0x3BF;
constexpr unsigned WAVE_MSG_DATA = 0x3C0;  // a buffer has been filled

constexpr std::uint32_t WAVEHDR_DONE = 1;

struct WaveFormat {
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// 22050 Hz, 16-bit, mono PCM: one chunk of the store per 0.1 s.
WaveFormat describeFormat();

// One queued buffer as the device sees it. The device thread sets flags and
// bytesRecorded while the interface thread polls them, hence the atomics:
// a device stores the done bit with release after it has finished with the
// data, and whoever sees the bit with acquire may touch the data again.
struct WaveHeader {
    std::byte* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::atomic<std::uint32_t> bytesRecorded{0};
    void* user = nullptr;
    std::atomic<std::uint32_t> flags{0};
};

// One chunk of sound and the header that hands it to a device; the player's
// and the recorder's rings are made of these.
struct ChunkBuffer {
    ChunkBuffer();
    WaveHeader header;
    std::unique_ptr<std::int16_t[]> data;
};

// Interface thread only. write() clears the done bit and queues the buffer
// behind those written before; buffers play in write order.
class WaveOutDevice {
public:
    virtual ~WaveOutDevice() = default;
    virtual int open(const WaveFormat& format) = 0;
    virtual void prepare(WaveHeader& header) = 0;
    virtual void write(WaveHeader& header) = 0;
    // Stops at once; every queued buffer comes back marked done.
    virtual void reset() = 0;
    virtual void unprepare(WaveHeader& header) = 0;
    virtual void close() = 0;
    // Called by the player just before it looks at the done bits. A device
    // whose own thread cannot tell the moment a buffer is heard (its host
    // calls back in bursts) works it out here from the clock and sets them.
    virtual void markHeard() {}
    // The stream has broken for good (the server went away, the device was
    // removed): nothing queued will be played any more, and nothing is
    // worth waiting for.
    virtual bool failed() { return false; }
};

class WaveInDevice;

// Called on the device's own thread: message, the instance given to open,
// and for WAVE_MSG_DATA the filled header (done bit and bytesRecorded set).
using WaveInCallback = void (*)(WaveInDevice* device, unsigned message, void* instance,
                                WaveHeader* header, std::uintptr_t param);

// Every operation is called on the interface thread. addBuffer() clears the
// done bit and bytesRecorded; buffers are filled in the order added. A device
// writes a buffer's data only after it was added again, so the callback may
// read the data it is handed without racing the device. Once close() returns
// the callback is not running and will not be called again.
class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;
    virtual int open(const WaveFormat& format, WaveInCallback callback, void* instance) = 0;
    virtual void prepare(WaveHeader& header) = 0;
    virtual void addBuffer(WaveHeader& header) = 0;
    virtual int start() = 0;
    // Stops recording; every queued buffer is handed to the callback.
    virtual void reset() = 0;
    virtual void stop() = 0;
    virtual void unprepare(WaveHeader& header) = 0;
    virtual void close() = 0;
    // The stream has broken for good: no buffer will be filled any more, and
    // no callback is worth waiting for.
    virtual bool failed() { return false; }
};

// Tests replace the pause between open attempts so that they never really wait.
using SleepFunction = std::function<void(int milliseconds)>;
void sleepMilliseconds(int milliseconds);

// Numbers every start of a player or recorder in the process, from 1, so that
// whoever watches them can tell which of two starts came last.
unsigned nextStartSerial();

// A device held by another program is often free a moment later, so the
// retryable failures are tried again, 14 times 250 ms at most.
template <typename Open>
int openWithRetry(Open&& open, const SleepFunction& sleep)
{
    int result = WAVE_OK;
    for (int attempt = 0; attempt < WAVE_OPEN_ATTEMPTS; ++attempt) {
        result = open();
        if (!isRetryableOpenError(result))
            break;
        sleep(WAVE_OPEN_RETRY_MS);
    }
    return result;
}

}  // namespace mirvane
