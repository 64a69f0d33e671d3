#pragma once

#include <cstdint>

namespace mirvane {

// Where the recorder delivers each filled chunk. Called on the wave-in
// device's thread.
class SampleProcessor {
public:
    virtual ~SampleProcessor() = default;
    // samples: one chunk (2205 samples); index: board-relative frame.
    virtual void processChunk(const std::int16_t* samples, int index) = 0;
};

}  // namespace mirvane
