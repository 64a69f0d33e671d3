#include "audio/wavebackend.h"

#include "audio/nullwavedevice.h"
#include "audio/simulatedwavebackend.h"
#include "audio/soundmodule.h"
#include "base/privatemodule.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace mirvane {

namespace {

// A sound system's backend from the sound module, loaded by the first device
// asked of it. Without the module no device opens, as on a machine without
// sound, and the reason goes to stderr once.
class ModuleWaveBackend : public WaveBackend {
public:
    explicit ModuleWaveBackend(const char* name) : name_(name) {}
    std::unique_ptr<WaveOutDevice> createOutput() override { return backend().createOutput(); }
    std::unique_ptr<WaveInDevice> createInput() override { return backend().createInput(); }

private:
    WaveBackend& backend()
    {
        // The interface thread makes every device, but the store's users may
        // not all be on one: once, whoever asks first.
        std::call_once(loaded_, [this] {
            QString error;
            const auto entry = reinterpret_cast<SoundBackendFunction>(
                privateModuleEntry(QStringLiteral("mirvane_sound"), MIRVANE_SOUND_ENTRY, &error));
            if (entry)
                backend_ = entry(name_);
            if (!backend_)
                std::fprintf(stderr, "the sound module did not load: %s\n", error.toLocal8Bit().constData());
        });
        return backend_ ? *backend_ : nullWaveBackend();
    }

    const char* name_;
    std::once_flag loaded_;
    WaveBackend* backend_ = nullptr;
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
        static ModuleWaveBackend automatic("");
        return automatic;
    }
    const std::string_view name = setting;
    if (name == "pulse") {
        static ModuleWaveBackend pulse("pulse");
        return pulse;
    }
    if (name == "portaudio") {
        static ModuleWaveBackend portAudio("portaudio");
        return portAudio;
    }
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
