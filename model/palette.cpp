/*
 * Fills the pen table by index: pen 13 has colour 3 and width class 1, green and 3 pixels wide.
 */
#include "model/palette.h"

namespace mirvane {

std::array<Pen, PEN_COUNT> makePens()
{
    std::array<Pen, PEN_COUNT> pens;
    for (int i = 0; i < PEN_COUNT; ++i)
        pens[i] = Pen{PALETTE[i % PALETTE_SIZE], PEN_WIDTHS[i / PALETTE_SIZE], false};
    return pens;
}

Pen makeDashedPen()
{
    return Pen{PALETTE[1], 1, true};
}

}  // namespace mirvane
