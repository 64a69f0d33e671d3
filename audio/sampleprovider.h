#pragma once

#include <cstdint>

namespace mirvane {

// Where the player takes each chunk it sends out. Interface thread only.
class SampleProvider {
public:
    virtual ~SampleProvider() = default;
    // Returns one chunk (2205 samples) for a board-relative frame; silence
    // outside the board. Valid until the store changes.
    virtual const std::int16_t* getChunk(int index) = 0;
};

}  // namespace mirvane
