/*
 * Makes output and input devices whose open ignores its arguments and reports WAVE_ERR_NO_DEVICE;
 * one backend without state, built on the first nullWaveBackend call, serves every caller.
 */
#include "audio/nullwavedevice.h"

namespace mirvane {

int NullWaveOutDevice::open(const WaveFormat&)
{
    return WAVE_ERR_NO_DEVICE;
}

int NullWaveInDevice::open(const WaveFormat&, WaveInCallback, void*)
{
    return WAVE_ERR_NO_DEVICE;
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
