#include "audio/simulatedwavebackend.h"

#include "audio/audioconstants.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

namespace mirvane {

namespace {

constexpr int TONE_PERIOD_SAMPLES = 45;  // 490 Hz; 2205 is 49 periods
constexpr double TONE_AMPLITUDE = 8000.0;

}  // namespace

SimulatedWaveBackend::SimulatedWaveBackend()
    : SimulatedWaveBackend(inputNamed(std::getenv("MIRVANE_SIMULATED_INPUT")))
{
}

SimulatedWaveBackend::SimulatedWaveBackend(Input input)
    : runInput(input), sound(inputChunk(input)), clock([this] { tick(sound); })
{
}

SimulatedWaveBackend::Input SimulatedWaveBackend::inputNamed(const char* setting)
{
    return setting && std::string_view(setting) == "silence" ? Input::Silence : Input::Tone;
}

// Silence is a whole chunk of zeros, not an empty one: an empty fill asks
// the backend for the next chunk.
std::vector<std::int16_t> SimulatedWaveBackend::inputChunk(Input input)
{
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 0);
    if (input == Input::Tone)
        for (int s = 0; s < CHUNK_SAMPLES; ++s)
            chunk[s] = static_cast<std::int16_t>(
                std::lround(TONE_AMPLITUDE * std::sin(2.0 * std::numbers::pi * s / TONE_PERIOD_SAMPLES)));
    return chunk;
}

}  // namespace mirvane
