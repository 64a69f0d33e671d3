#include "audio/waveplayer.h"

#include "audio/audioconstants.h"
#include "audio/sampleprovider.h"
#include "audio/wavebackend.h"

#include <cstring>
#include <stdexcept>

namespace mirvane {

WavePlayer::WavePlayer(int count, int bufferBytes, SampleProvider& source, WaveBackend& waveBackend)
    : bufferCount(count), provider(source), backend(waveBackend)
{
    if (count < 1 || bufferBytes != CHUNK_BYTES)
        throw std::invalid_argument("WavePlayer: the ring holds whole chunks");
    buffers = std::make_unique<WaveOutBuffer[]>(count);
}

WavePlayer::~WavePlayer()
{
    if (active)
        stop();
}

int WavePlayer::start(int startChunk)
{
    if (active)
        stop();
    lastStartSerial_ = nextStartSerial();
    lost = false;
    const WaveFormat format = describeFormat();
    nextChunk = startChunk;
    device = backend.createOutput();
    const int result = openWithRetry([&] { return device->open(format); }, sleepFor);
    if (result != WAVE_OK) {
        device.reset();
        return result;
    }
    for (int i = 0; i < bufferCount; ++i)
        send(buffers[i]);
    active = true;
    progressChunk = nextChunk;
    progressAt = backend.nowMilliseconds();
    return WAVE_OK;
}

void WavePlayer::send(WaveOutBuffer& buffer)
{
    std::memcpy(buffer.data.get(), provider.getChunk(nextChunk), CHUNK_BYTES);
    ++nextChunk;
    device->prepare(buffer.header);
    device->write(buffer.header);
}

void WavePlayer::refillDone()
{
    if (device)
        device->markHeard();
    // Taking chunks in ring order is enough: the device plays in write order,
    // so the sound stays in chunk order whichever buffers came back.
    for (int i = 0; i < bufferCount && device; ++i) {
        WaveOutBuffer& b = buffers[i];
        // Acquire: pairs with the device's release of the done bit, so it has
        // stopped reading the data we are about to overwrite.
        if (b.header.flags.load(std::memory_order_acquire) & WAVEHDR_DONE)
            send(b);
    }
    if (active && deviceGone()) {
        stop();
        lost = true;
    }
}

bool WavePlayer::deviceGone()
{
    if (device->failed())
        return true;
    // Every buffer is queued while the player runs, so a position that
    // stands still means that nothing is being heard.
    const std::int64_t now = backend.nowMilliseconds();
    if (nextChunk != progressChunk) {
        progressChunk = nextChunk;
        progressAt = now;
        return false;
    }
    return now - progressAt >= WAVE_STALL_MS;
}

void WavePlayer::stop()
{
    if (!active)
        return;
    device->reset();
    for (int i = 0; i < bufferCount; ++i)
        device->unprepare(buffers[i].header);
    device->close();
    device.reset();
    active = false;
}

}  // namespace mirvane
