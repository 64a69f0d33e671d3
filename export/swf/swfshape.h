#pragma once

// One DefineShape3: bounds, fill and line styles, then shape records. Styles
// come first; once they are finished the records follow in order.

#include "export/swf/bitwriter.h"
#include "export/swf/swfrecords.h"
#include "export/swf/swftags.h"

#include <cstdint>

namespace mirvane::swf {

class SwfMovie;

// A StyleChange always moves the pen; it never brings new styles. Style
// indices are 1-based, 0 meaning none.
struct SwfStyleChange {
    bool hasLineStyle = false;
    int lineStyle = 0;
    bool hasFillStyle0 = false;
    int fillStyle0 = 0;
    bool hasFillStyle1 = false;
    int fillStyle1 = 0;
    std::int32_t moveX = 0;
    std::int32_t moveY = 0;
};

constexpr std::uint8_t FILL_SOLID = 0x00;
constexpr std::uint8_t FILL_CLIPPED_BITMAP = 0x41;

class SwfShape {
public:
    // Takes the movie's next character id.
    SwfShape(SwfMovie& movie, const SwfRect& bounds);

    // Each returns the style's 1-based index, in order of addition.
    int addFillStyle(const SwfRgba& color);
    int addBitmapFillStyle(std::uint16_t bitmapId, const SwfMatrix& matrix);
    int addLineStyle(std::uint16_t widthTwips, const SwfRgba& color);
    void finishStyles();

    void addStyleChange(const SwfStyleChange& change);
    // Deltas in twips. An edge longer than a record can hold is written as
    // several in a row, so the outline stays where it was meant to be.
    void addStraightEdge(std::int64_t dx, std::int64_t dy);
    void addCurvedEdge(std::int64_t controlDx, std::int64_t controlDy, std::int64_t anchorDx, std::int64_t anchorDy);
    void addEndShape();

    std::uint16_t characterId() const { return id_; }
    // The DefineShape3 tag.
    SwfTag tag();

private:
    void writeStyleCount(BitWriter& w, int count);

    std::uint16_t id_;
    SwfRect bounds_;
    BitWriter fills_;
    BitWriter lines_;
    int fillCount_ = 0;
    int lineCount_ = 0;
    int fillBits_ = 0;
    int lineBits_ = 0;
    bool stylesFinished_ = false;
    BitWriter records_;
};

}  // namespace mirvane::swf
