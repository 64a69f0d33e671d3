/*
 * Checks the arithmetic between board points and window pixels in both directions. The board
 * measures 2000 by 1500 units; without zoom it is scaled to the client area, with zoom one unit is
 * one pixel and only the origin is shifted. The expected values fix the rounding and overflow
 * behaviour as well as the plain results, so rewriting a formula in another order of operations
 * can break them.
 */
#include "render/boardmapping.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mirvane {
namespace {

TEST(BoardMapping, MapsBoardPointsToPixelsTruncatingTowardZero)
{
    struct Case {
        const char* what;
        ClientPoint got;
        ClientPoint want;
    };
    // Scaling multiplies first and divides afterwards: 1999 * 801 / 2000 is 800.6 and gives 800,
    // and -3 * 1000 / 2000 is -1.5 and gives -1. The sub-window is the lower right quarter in each
    // direction: for width 1001 its left edge is 1001 * 3 / 4 = 750, and x = 1000 adds 1000 * 1001
    // / 8000 = 125.
    const Case cases[] = {
        {"fit, far corner", fitPoint(2000, 1500, 1000, 750), {1000, 750}},
        {"fit, odd size", fitPoint(1999, 1499, 801, 601), {800, 600}},
        {"fit, negative truncates toward zero", fitPoint(-3, -3, 1000, 750), {-1, -1}},
        {"fit length", fitLength(1000, 750, 800, 600), {400, 300}},
        {"zoom, origin subtracted", zoomPoint(0, 0, 500, 300), {-500, -300}},
        {"zoom, far corner", zoomPoint(2000, 1500, 500, 300), {1500, 1200}},
        {"main, zoom off ignores the origin", mainPoint(2000, 1500, 1000, 750, false, 500, 300), {1000, 750}},
        {"main, zoom on", mainPoint(2000, 1500, 1000, 750, true, 500, 300), {1500, 1200}},
        {"main length, zoom on", mainLength(30, 40, 1000, 750, true), {30, 40}},
        {"sub-window, board origin", subWindowPoint(0, 0, 800, 600), {600, 450}},
        {"sub-window, far corner", subWindowPoint(2000, 1500, 800, 600), {800, 600}},
        {"sub-window, odd size", subWindowPoint(1000, 750, 1001, 751), {750 + 125, 563 + 93}},
        {"sub-window length", subWindowLength(2000, 1500, 800, 600), {200, 150}},
        // 2147483647 * 1000 wraps to -1000 in 32 bits.
        {"wraps as 32-bit arithmetic", fitPoint(INT32_MAX, 0, 1000, 750), {0, 0}},
        {"wraps with the origin", zoomPoint(INT32_MIN, 0, 1, 0), {INT32_MAX, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.x, c.want.x);
        EXPECT_EQ(c.got.y, c.want.y);
    }
}

TEST(BoardMapping, MousePositionsBecomeBoardPointsAndAnEmptyAreaGivesNone)
{
    struct Case {
        int px, py, w, h;
        bool zoom;
        std::optional<BoardPoint> want;
    };
    // Unzoomed, pixel 999 of 1000 becomes 999 * 2000 / 1000 = 1998. An area with a zero side has
    // no scale, so there is no point. Zoomed, the origin is added, 10 + 500 = 510, and the size
    // plays no part, so even a 0 by 0 area gives a point.
    const Case cases[] = {
        {999, 749, 1000, 750, false, BoardPoint{1998, 1498}},
        {333, 333, 1000, 750, false, BoardPoint{666, 666}},
        {-1, -1, 1000, 750, false, BoardPoint{-2, -2}},
        {10, 20, 1000, 750, true, BoardPoint{510, 320}},
        {10, 20, 0, 750, false, std::nullopt},
        {10, 20, 1000, 0, false, std::nullopt},
        {10, 20, 0, 0, true, BoardPoint{510, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " in " << c.w << "x" << c.h << " zoom " << c.zoom);
        // The origin is passed in every row, so the unzoomed rows also show that it is ignored
        // there.
        const std::optional<BoardPoint> got = boardFromClient(c.px, c.py, c.w, c.h, c.zoom, 500, 300);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->x, c.want->x);
            EXPECT_EQ(got->y, c.want->y);
        }
    }
}

}  // namespace
}  // namespace mirvane
