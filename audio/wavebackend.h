#pragma once

// Where wave devices come from. The player and recorder make a fresh device
// for every start and drop it when they close it.

#include "audio/wavedevice.h"

#include <memory>

namespace mirvane {

class WaveBackend {
public:
    virtual ~WaveBackend() = default;
    virtual std::unique_ptr<WaveOutDevice> createOutput() = 0;
    virtual std::unique_ptr<WaveInDevice> createInput() = 0;
};

// The backend a value of MIRVANE_AUDIO names (null: unset): "simulated" a
// device that keeps time without a sound card, "none" no device at all, and
// anything else, "portaudio" included, the sound card.
WaveBackend& waveBackendNamed(const char* setting);

// The process's backend, chosen by MIRVANE_AUDIO once on first use. Lives
// until the process ends.
WaveBackend& defaultWaveBackend();

}  // namespace mirvane
