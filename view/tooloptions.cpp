#include "view/tooloptions.h"

namespace mirvane::tooloptions {

LineSegmentOptions lastLineSegment;
CircleOptions lastCircle;
GridOptions lastGrid;

void reset()
{
    lastLineSegment = {};
    lastCircle = {};
    lastGrid = {};
}

}  // namespace mirvane::tooloptions
