#include "audio/wavebackend.h"

#include "audio/nullwavedevice.h"
#include "audio/portaudiowavedevice.h"
#include "audio/simulatedwavedevice.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace mirvane {

WaveBackend& waveBackendNamed(const char* setting)
{
    const std::string_view name = setting ? setting : "";
    if (name == "simulated") {
        static SimulatedWaveBackend simulated(SimulatedWaveBackend::Mode::Realtime);
        return simulated;
    }
    if (name == "none")
        return nullWaveBackend();
    // "portaudio", unset, or a value we do not know: the sound card.
    static const std::unique_ptr<WaveBackend> portAudio = makePortAudioBackend();
    return *portAudio;
}

WaveBackend& defaultWaveBackend()
{
    static WaveBackend& chosen = waveBackendNamed(std::getenv("MIRVANE_AUDIO"));
    return chosen;
}

}  // namespace mirvane
