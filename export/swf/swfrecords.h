#pragma once

// The small records that tags are built of: RECT, MATRIX, colours, the colour
// transform without terms, and the fixed-point forms. Each takes the fewest
// bits its values need.

#include "export/swf/bitwriter.h"

#include <cstdint>

namespace mirvane::swf {

struct SwfRect {
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;
};

struct SwfRgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

// Scale and rotation are 16.16 fixed point; translation is in twips.
struct SwfMatrix {
    bool hasScale = false;
    std::int32_t scaleX = 0x10000;
    std::int32_t scaleY = 0x10000;
    bool hasRotate = false;
    std::int32_t rotateSkew0 = 0;
    std::int32_t rotateSkew1 = 0;
    std::int32_t translateX = 0;
    std::int32_t translateY = 0;

    static SwfMatrix identity() { return {}; }
    static SwfMatrix translation(std::int32_t x, std::int32_t y)
    {
        SwfMatrix m;
        m.translateX = x;
        m.translateY = y;
        return m;
    }
};

// Raw integers of the fixed-point forms (truncated toward zero).
std::uint16_t toFixed8(double v);   // 8.8
std::int32_t toFixed16(double v);   // 16.16

// Each starts and ends on a byte boundary.
void writeRect(BitWriter& w, const SwfRect& r);
void writeMatrix(BitWriter& w, const SwfMatrix& m);
void writeCxformWithAlphaNoTerms(BitWriter& w);
void writeRgb(BitWriter& w, const SwfRgba& c);
void writeRgba(BitWriter& w, const SwfRgba& c);

}  // namespace mirvane::swf
