#include "audio/nullwavedevice.h"

#include <utility>

namespace mirvane {

int NullWaveOutDevice::open(const WaveFormat&)
{
    return WAVE_OK;
}

void NullWaveOutDevice::prepare(WaveHeader&) {}

void NullWaveOutDevice::write(WaveHeader& header)
{
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    queued.push_back(&header);
}

void NullWaveOutDevice::reset()
{
    for (WaveHeader* h : queued)
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
    queued.clear();
}

void NullWaveOutDevice::unprepare(WaveHeader&) {}

void NullWaveOutDevice::close()
{
    queued.clear();
}

int NullWaveInDevice::open(const WaveFormat&, WaveInCallback cb, void* inst)
{
    callback = cb;
    instance = inst;
    return WAVE_OK;
}

void NullWaveInDevice::prepare(WaveHeader&) {}

void NullWaveInDevice::addBuffer(WaveHeader& header)
{
    header.bytesRecorded.store(0, std::memory_order_relaxed);
    header.flags.fetch_and(~WAVEHDR_DONE, std::memory_order_relaxed);
    queued.push_back(&header);
}

int NullWaveInDevice::start()
{
    return WAVE_OK;
}

// Hands back every buffer empty, as a real device does with the ones it had
// not begun to fill.
void NullWaveInDevice::reset()
{
    std::vector<WaveHeader*> returned;
    returned.swap(queued);
    for (WaveHeader* h : returned) {
        h->flags.fetch_or(WAVEHDR_DONE, std::memory_order_release);
        if (callback)
            callback(this, WAVE_MSG_DATA, instance, h, 0);
    }
}

void NullWaveInDevice::stop() {}

void NullWaveInDevice::unprepare(WaveHeader&) {}

void NullWaveInDevice::close()
{
    queued.clear();
    callback = nullptr;
    instance = nullptr;
}

std::unique_ptr<WaveOutDevice> NullWaveBackend::createOutput()
{
    return std::make_unique<NullWaveOutDevice>();
}

std::unique_ptr<WaveInDevice> NullWaveBackend::createInput()
{
    return std::make_unique<NullWaveInDevice>();
}

WaveBackend& nullWaveBackend()
{
    static NullWaveBackend backend;
    return backend;
}

}  // namespace mirvane
