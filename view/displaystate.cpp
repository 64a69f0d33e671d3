#include "view/displaystate.h"

namespace mirvane::display {

bool zoomOn = false;
bool subWindowOn = false;
std::array<RubberBandLine, RUBBER_BAND_MAX> rubberBand{};
int rubberBandCount = 0;

void reset()
{
    zoomOn = false;
    subWindowOn = false;
    rubberBand = {};
    rubberBandCount = 0;
}

}  // namespace mirvane::display
