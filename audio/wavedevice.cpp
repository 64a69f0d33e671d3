/*
 * Supplies what players and recorders share whichever backend makes their device: the one sound
 * format, buffers tied to their headers, the test for retryable opens, the pause between them and
 * the start numbers.
 */
#include "audio/wavedevice.h"

#include "audio/audioconstants.h"

#include <chrono>
#include <thread>

namespace mirvane {

bool isRetryableOpenError(int code)
{
    // Any other code, WAVE_OK included, ends openWithRetry's loop at once.
    return code == WAVE_ERR_NOT_ENABLED || code == WAVE_ERR_ALLOCATED
        || code == WAVE_ERR_NOT_SUPPORTED || code == WAVE_ERR_BAD_FORMAT;
}

WaveFormat describeFormat()
{
    WaveFormat f{};
    f.formatTag = 1;  // PCM
    f.channels = 1;
    f.samplesPerSec = 22050;
    f.blockAlign = 2;
    f.bitsPerSample = 16;
    // 2 * 22050 * 1 = 44100 bytes a second.
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec * f.channels;
    f.extraSize = 0;
    return f;
}

ChunkBuffer::ChunkBuffer() : data(std::make_unique<std::int16_t[]>(CHUNK_SAMPLES))
{
    // Points into the array this object owns, so a device must give the header back before the
    // buffer is destroyed.
    header.data = reinterpret_cast<std::byte*>(data.get());
    header.bufferLength = CHUNK_BYTES;
}

unsigned nextStartSerial()
{
    // Relaxed: only a count; it orders nothing else.
    static std::atomic<unsigned> serial{0};
    // fetch_add returns the old value, so the first start gets 1 and 0 can mean none yet.
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace mirvane
