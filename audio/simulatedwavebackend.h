#pragma once

// The sound of MIRVANE_AUDIO=simulated: devices on a steady clock, so the
// program records and plays on a machine without audio. Every 0.1 s each
// output finishes one buffer and each input fills one with a steady tone.
// With MIRVANE_SIMULATED_INPUT=silence (read once, when the backend is made)
// the input delivers digital silence instead, as a muted microphone does;
// unset or any other value keeps the tone. Opens and starts always succeed.

#include "audio/simulatedclock.h"
#include "audio/simulatedwavedevice.h"

#include <cstdint>
#include <vector>

namespace mirvane {

class SimulatedWaveBackend final : public SimulatedWaveDevices {
public:
    // What the microphone hears.
    enum class Input { Tone, Silence };

    // The input MIRVANE_SIMULATED_INPUT says.
    SimulatedWaveBackend();
    explicit SimulatedWaveBackend(Input input);
    // "silence" is Silence; null (unset) and anything else the tone.
    static Input inputNamed(const char* setting);
    // What the input fills every buffer with: the tone is 490 Hz, 45 samples
    // a period, so every chunk is the same; silence a whole chunk of zeros.
    static std::vector<std::int16_t> inputChunk(Input input);

    Input input() const { return runInput; }

private:
    const Input runInput;
    const std::vector<std::int16_t> sound;
    // Last: it stops before anything it ticks goes.
    SimulatedClock clock;
};

}  // namespace mirvane
