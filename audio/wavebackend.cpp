#include "audio/wavebackend.h"

#include "audio/nullwavedevice.h"
#include "audio/portaudiowavedevice.h"

#include <cstdlib>
#include <string_view>

namespace mirvane {

namespace {

// MIRVANE_AUDIO picks the backend: portaudio (the default) or none.
WaveBackend& chooseBackend()
{
    const char* choice = std::getenv("MIRVANE_AUDIO");
    if (choice && std::string_view(choice) == "none")
        return nullWaveBackend();
    static const std::unique_ptr<WaveBackend> portAudio = makePortAudioBackend();
    return *portAudio;
}

}  // namespace

WaveBackend& defaultWaveBackend()
{
    static WaveBackend& chosen = chooseBackend();
    return chosen;
}

}  // namespace mirvane
