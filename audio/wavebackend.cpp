#include "audio/wavebackend.h"

#include "audio/nullwavedevice.h"

namespace mirvane {

namespace {

// Each real backend gets its branch here, keyed by MIRVANE_AUDIO; until one
// exists every lecture is silent.
WaveBackend& chooseBackend()
{
    return nullWaveBackend();
}

}  // namespace

WaveBackend& defaultWaveBackend()
{
    static WaveBackend& chosen = chooseBackend();
    return chosen;
}

}  // namespace mirvane
