#include "audio/wavebackend.h"

#include "audio/nullwavedevice.h"
#include "audio/portaudiowavedevice.h"
#include "audio/pulseconnection.h"
#include "audio/pulsewavedevice.h"
#include "audio/simulatedwavebackend.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace mirvane {

namespace {

WaveBackend& portAudioBackend()
{
    static const std::unique_ptr<WaveBackend> portAudio = makePortAudioBackend();
    return *portAudio;
}

WaveBackend& pulseBackend()
{
    static const std::unique_ptr<WaveBackend> pulse = makePulseBackend();
    return *pulse;
}

// Asks for a server at every device, so that one started after a failed
// start is found by the next. The connection made to ask is the device's.
class AutomaticWaveBackend : public WaveBackend {
public:
    std::unique_ptr<WaveOutDevice> createOutput() override
    {
        if (auto connection = PulseConnection::connect())
            return std::make_unique<PulseWaveOutDevice>(std::move(connection));
        return portAudioBackend().createOutput();
    }
    std::unique_ptr<WaveInDevice> createInput() override
    {
        if (auto connection = PulseConnection::connect())
            return std::make_unique<PulseWaveInDevice>(std::move(connection));
        return portAudioBackend().createInput();
    }
};

bool isUnset(const char* setting)
{
    return setting == nullptr || *setting == '\0';
}

}  // namespace

std::int64_t WaveBackend::nowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

WaveBackend& waveBackendNamed(const char* setting)
{
    if (isUnset(setting)) {
        static AutomaticWaveBackend automatic;
        return automatic;
    }
    const std::string_view name = setting;
    if (name == "pulse")
        return pulseBackend();
    if (name == "portaudio")
        return portAudioBackend();
    if (name == "simulated") {
        static SimulatedWaveBackend simulated;
        return simulated;
    }
    // "none", and a value we do not know: the programs refuse to start with
    // the latter, so only a library caller gets here with it.
    return nullWaveBackend();
}

std::string waveBackendSettingError(const char* setting)
{
    if (isUnset(setting))
        return {};
    const std::string_view name = setting;
    if (name == "pulse" || name == "portaudio" || name == "simulated" || name == "none")
        return {};
    return "MIRVANE_AUDIO=" + std::string(name) + ": unknown sound backend; use pulse, portaudio, simulated or none";
}

WaveBackend& defaultWaveBackend()
{
    static WaveBackend& chosen = waveBackendNamed(std::getenv("MIRVANE_AUDIO"));
    return chosen;
}

std::string defaultWaveBackendError()
{
    return waveBackendSettingError(std::getenv("MIRVANE_AUDIO"));
}

}  // namespace mirvane
