#include "audio/soundmodule.h"

#include "audio/portaudiowavedevice.h"
#include "audio/pulseconnection.h"
#include "audio/pulsewavedevice.h"

#include <memory>
#include <string_view>

namespace {

using namespace mirvane;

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

}  // namespace

extern "C" __attribute__((visibility("default"))) mirvane::WaveBackend* mirvaneSoundBackend(const char* name)
{
    const std::string_view n = name;
    if (n == "pulse")
        return &pulseBackend();
    if (n == "portaudio")
        return &portAudioBackend();
    if (n.empty()) {
        static AutomaticWaveBackend automatic;
        return &automatic;
    }
    return nullptr;
}

// The entry is checked against the type its callers cast it to.
[[maybe_unused]] static constexpr mirvane::SoundBackendFunction kEntryType = &mirvaneSoundBackend;
