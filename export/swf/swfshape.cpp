#include "export/swf/swfshape.h"

#include "export/swf/swfmovie.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace mirvane::swf {

namespace {

// Edge fields: a 4-bit count of bits beyond 2, so 2 to 17 bits.
constexpr int MIN_EDGE_BITS = 2;
constexpr int MAX_EDGE_BITS = 17;

bool fitsEdge(std::int64_t v)
{
    return countSBits(v) <= MAX_EDGE_BITS;
}

int edgeBits(std::initializer_list<std::int64_t> values)
{
    int n = MIN_EDGE_BITS;
    for (std::int64_t v : values)
        n = std::max(n, countSBits(v));
    return n;
}

}  // namespace

SwfShape::SwfShape(SwfMovie& movie, const SwfRect& bounds) : id_(movie.takeCharacterId()), bounds_(bounds) {}

int SwfShape::addFillStyle(const SwfRgba& color)
{
    assert(!stylesFinished_ && "!stylesFinished_");
    fills_.writeU8(FILL_SOLID);
    writeRgba(fills_, color);
    return ++fillCount_;
}

int SwfShape::addBitmapFillStyle(std::uint16_t bitmapId, const SwfMatrix& matrix)
{
    assert(!stylesFinished_ && "!stylesFinished_");
    fills_.writeU8(FILL_CLIPPED_BITMAP);
    fills_.writeU16(bitmapId);
    writeMatrix(fills_, matrix);
    return ++fillCount_;
}

int SwfShape::addLineStyle(std::uint16_t widthTwips, const SwfRgba& color)
{
    assert(!stylesFinished_ && "!stylesFinished_");
    lines_.writeU16(widthTwips);
    writeRgba(lines_, color);
    return ++lineCount_;
}

void SwfShape::finishStyles()
{
    fillBits_ = countUBits(static_cast<std::uint32_t>(fillCount_));
    lineBits_ = countUBits(static_cast<std::uint32_t>(lineCount_));
    stylesFinished_ = true;
}

void SwfShape::addStyleChange(const SwfStyleChange& c)
{
    assert(stylesFinished_ && "stylesFinished_");
    BitWriter& w = records_;
    w.writeUBits(1, 0);  // TypeFlag: non-edge
    w.writeUBits(1, 0);  // StateNewStyles
    w.writeUBits(1, c.hasLineStyle ? 1 : 0);
    w.writeUBits(1, c.hasFillStyle1 ? 1 : 0);
    w.writeUBits(1, c.hasFillStyle0 ? 1 : 0);
    w.writeUBits(1, 1);  // StateMoveTo
    const int n = std::max(countSBits(c.moveX), countSBits(c.moveY));
    assert(n < 32 && "n < 32");
    w.writeUBits(5, static_cast<std::uint32_t>(n));
    w.writeSBits(n, c.moveX);
    w.writeSBits(n, c.moveY);
    if (c.hasFillStyle0)
        w.writeUBits(fillBits_, static_cast<std::uint32_t>(c.fillStyle0));
    if (c.hasFillStyle1)
        w.writeUBits(fillBits_, static_cast<std::uint32_t>(c.fillStyle1));
    if (c.hasLineStyle)
        w.writeUBits(lineBits_, static_cast<std::uint32_t>(c.lineStyle));
}

void SwfShape::addStraightEdge(std::int64_t dx, std::int64_t dy)
{
    assert(stylesFinished_ && "stylesFinished_");
    if (!fitsEdge(dx) || !fitsEdge(dy)) {
        // Halves until each piece fits; the pieces sum to the whole edge.
        addStraightEdge(dx / 2, dy / 2);
        addStraightEdge(dx - dx / 2, dy - dy / 2);
        return;
    }
    BitWriter& w = records_;
    w.writeUBits(1, 1);  // TypeFlag: edge
    w.writeUBits(1, 1);  // StraightFlag
    if (dx != 0 && dy != 0) {
        const int n = edgeBits({dx, dy});
        w.writeUBits(4, static_cast<std::uint32_t>(n - 2));
        w.writeUBits(1, 1);  // GeneralLineFlag
        w.writeSBits(n, static_cast<std::int32_t>(dx));
        w.writeSBits(n, static_cast<std::int32_t>(dy));
    } else if (dx != 0) {
        const int n = edgeBits({dx});
        w.writeUBits(4, static_cast<std::uint32_t>(n - 2));
        w.writeUBits(1, 0);
        w.writeUBits(1, 0);  // horizontal
        w.writeSBits(n, static_cast<std::int32_t>(dx));
    } else {
        // Also a zero-length edge: a vertical one of length 0.
        const int n = edgeBits({dy});
        w.writeUBits(4, static_cast<std::uint32_t>(n - 2));
        w.writeUBits(1, 0);
        w.writeUBits(1, 1);  // vertical
        w.writeSBits(n, static_cast<std::int32_t>(dy));
    }
}

void SwfShape::addCurvedEdge(std::int64_t cdx, std::int64_t cdy, std::int64_t adx, std::int64_t ady)
{
    assert(stylesFinished_ && "stylesFinished_");
    if (!fitsEdge(cdx) || !fitsEdge(cdy) || !fitsEdge(adx) || !fitsEdge(ady)) {
        // Split at its middle (de Casteljau) in absolute points 0, c, e.
        const std::int64_t cx = cdx, cy = cdy, ex = cdx + adx, ey = cdy + ady;
        const std::int64_t lx = cx / 2, ly = cy / 2;
        const std::int64_t mx = (2 * cx + ex) / 4, my = (2 * cy + ey) / 4;
        const std::int64_t rx = (cx + ex) / 2, ry = (cy + ey) / 2;
        addCurvedEdge(lx, ly, mx - lx, my - ly);
        addCurvedEdge(rx - mx, ry - my, ex - rx, ey - ry);
        return;
    }
    BitWriter& w = records_;
    const int n = edgeBits({cdx, cdy, adx, ady});
    w.writeUBits(1, 1);  // TypeFlag: edge
    w.writeUBits(1, 0);  // curved
    w.writeUBits(4, static_cast<std::uint32_t>(n - 2));
    w.writeSBits(n, static_cast<std::int32_t>(cdx));
    w.writeSBits(n, static_cast<std::int32_t>(cdy));
    w.writeSBits(n, static_cast<std::int32_t>(adx));
    w.writeSBits(n, static_cast<std::int32_t>(ady));
}

void SwfShape::addEndShape()
{
    records_.writeUBits(1, 0);
    records_.writeUBits(5, 0);
}

void SwfShape::writeStyleCount(BitWriter& w, int count)
{
    if (count < 0xff) {
        w.writeU8(static_cast<std::uint8_t>(count));
    } else {
        w.writeU8(0xff);
        w.writeU16(static_cast<std::uint16_t>(count));
    }
}

SwfTag SwfShape::tag()
{
    BitWriter w;
    w.writeU16(id_);
    writeRect(w, bounds_);
    writeStyleCount(w, fillCount_);
    w.writeBytes(fills_.bytes());
    writeStyleCount(w, lineCount_);
    w.writeBytes(lines_.bytes());
    w.writeUBits(4, static_cast<std::uint32_t>(fillBits_));
    w.writeUBits(4, static_cast<std::uint32_t>(lineBits_));
    w.writeBytes(records_.bytes());
    return SwfTag{TAG_DEFINE_SHAPE3, w.bytes()};
}

}  // namespace mirvane::swf
