#pragma once

// A point in board units, as the mouse and the recorded Events give them.

#include <cstdint>

namespace mirvane {

struct BoardPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

}  // namespace mirvane
