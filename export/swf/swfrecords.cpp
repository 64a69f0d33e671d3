#include "export/swf/swfrecords.h"

#include <algorithm>
#include <cassert>

namespace mirvane::swf {

std::uint16_t toFixed8(double v)
{
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(v * 256.0));
}

std::int32_t toFixed16(double v)
{
    return static_cast<std::int32_t>(v * 65536.0);
}

void writeRect(BitWriter& w, const SwfRect& r)
{
    const int n = std::max({countSBits(r.xMin), countSBits(r.xMax), countSBits(r.yMin), countSBits(r.yMax)});
    w.align();
    assert(n < 32 && "n < 32");
    w.writeUBits(5, static_cast<std::uint32_t>(n));
    w.writeSBits(n, r.xMin);
    w.writeSBits(n, r.xMax);
    w.writeSBits(n, r.yMin);
    w.writeSBits(n, r.yMax);
    w.align();
}

void writeMatrix(BitWriter& w, const SwfMatrix& m)
{
    w.align();
    w.writeUBits(1, m.hasScale ? 1 : 0);
    if (m.hasScale) {
        const int n = std::max(countSBits(m.scaleX), countSBits(m.scaleY));
        assert(n < 32 && "n < 32");
    w.writeUBits(5, static_cast<std::uint32_t>(n));
        w.writeFBits(n, m.scaleX);
        w.writeFBits(n, m.scaleY);
    }
    w.writeUBits(1, m.hasRotate ? 1 : 0);
    if (m.hasRotate) {
        const int n = std::max(countSBits(m.rotateSkew0), countSBits(m.rotateSkew1));
        assert(n < 32 && "n < 32");
    w.writeUBits(5, static_cast<std::uint32_t>(n));
        w.writeFBits(n, m.rotateSkew0);
        w.writeFBits(n, m.rotateSkew1);
    }
    const int n = std::max(countSBits(m.translateX), countSBits(m.translateY));
    assert(n < 32 && "n < 32");
    w.writeUBits(5, static_cast<std::uint32_t>(n));
    w.writeSBits(n, m.translateX);
    w.writeSBits(n, m.translateY);
    w.align();
}

void writeCxformWithAlphaNoTerms(BitWriter& w)
{
    w.align();
    w.writeUBits(1, 0);  // HasAddTerms
    w.writeUBits(1, 0);  // HasMultTerms
    w.writeUBits(4, 0);  // Nbits
    w.align();
}

void writeRgb(BitWriter& w, const SwfRgba& c)
{
    w.writeU8(c.r);
    w.writeU8(c.g);
    w.writeU8(c.b);
}

void writeRgba(BitWriter& w, const SwfRgba& c)
{
    writeRgb(w, c);
    w.writeU8(c.a);
}

}  // namespace mirvane::swf
