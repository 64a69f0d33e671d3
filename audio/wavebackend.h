#pragma once

// Where wave devices come from. The player and recorder make a fresh device
// for every start and drop it when they close it.

#include "audio/wavedevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mirvane {

class WaveBackend {
public:
    virtual ~WaveBackend() = default;
    virtual std::unique_ptr<WaveOutDevice> createOutput() = 0;
    virtual std::unique_ptr<WaveInDevice> createInput() = 0;
    // Milliseconds since a fixed start, never going back: what the player and
    // recorder tell a device that has gone quiet by (WAVE_STALL_MS). The
    // steady clock, but for a device that keeps its own time.
    virtual std::int64_t nowMilliseconds() const;
};

// The backend a value of MIRVANE_AUDIO names: "pulse" a PulseAudio server
// (PipeWire's too), "portaudio" the sound card through PortAudio (ALSA),
// "simulated" a device that keeps time without a sound card, "none" no
// device at all. Unset (null or empty): the server wherever one answers,
// else PortAudio, decided afresh for every device made. A value we do not
// know has no device; waveBackendSettingError tells the user why.
WaveBackend& waveBackendNamed(const char* setting);

// Empty when the value names a backend or is unset; otherwise the message.
std::string waveBackendSettingError(const char* setting);

// The process's backend, chosen by MIRVANE_AUDIO once on first use. Lives
// until the process ends.
WaveBackend& defaultWaveBackend();

// waveBackendSettingError for this process's MIRVANE_AUDIO; the programs
// check it at start-up.
std::string defaultWaveBackendError();

}  // namespace mirvane
