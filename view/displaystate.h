#pragma once

// Display state shared by every board window of the process: zoom, the
// overview in the bottom-right quarter, and the inverted preview lines.

#include <array>

namespace mirvane {

constexpr int RUBBER_BAND_MAX = 8;

struct RubberBandLine {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const RubberBandLine&, const RubberBandLine&) = default;
};

namespace display {

extern bool zoomOn;
extern bool subWindowOn;
// Preview lines in client pixels; only the first rubberBandCount are live.
extern std::array<RubberBandLine, RUBBER_BAND_MAX> rubberBand;
extern int rubberBandCount;

// Back to the state at start: both flags off, no preview lines.
void reset();

}  // namespace display
}  // namespace mirvane
