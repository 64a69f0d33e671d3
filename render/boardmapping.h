#pragma once

// Board units to client pixels and back, for drawing, previews and the mouse.
// 32-bit integers throughout, each product formed before its division and
// every division truncating toward zero. A damaged lecture can hold any
// coordinate, so products and sums wrap as 32-bit two's complement instead
// of overflowing.

#include "model/boardpoint.h"
#include "model/event.h"
#include "model/wrap32.h"

#include <cstdint>
#include <optional>

namespace mirvane {

struct ClientPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// Zoom off: the whole board fitted to the W x H client area.
constexpr ClientPoint fitPoint(std::int32_t x, std::int32_t y, int w, int h)
{
    return {mul32(x, w) / BOARD_WIDTH, mul32(y, h) / BOARD_HEIGHT};
}
constexpr ClientPoint fitLength(std::int32_t lw, std::int32_t lh, int w, int h) { return fitPoint(lw, lh, w, h); }

// Zoom on: one board unit per pixel, (originX, originY) at the top left.
constexpr ClientPoint zoomPoint(std::int32_t x, std::int32_t y, int originX, int originY)
{
    return {sub32(x, originX), sub32(y, originY)};
}

// The overview: the whole board in the bottom-right quarter, whatever the zoom.
constexpr ClientPoint subWindowPoint(std::int32_t x, std::int32_t y, int w, int h)
{
    return {add32(w * 3 / 4, mul32(x, w) / (BOARD_WIDTH * 4)), add32(h * 3 / 4, mul32(y, h) / (BOARD_HEIGHT * 4))};
}
constexpr ClientPoint subWindowLength(std::int32_t lw, std::int32_t lh, int w, int h)
{
    return {mul32(lw, w) / (BOARD_WIDTH * 4), mul32(lh, h) / (BOARD_HEIGHT * 4)};
}

// The main area's mapping, zoom-aware: while zoom is off the origin counts as (0, 0).
constexpr ClientPoint mainPoint(std::int32_t x, std::int32_t y, int w, int h, bool zoom, int originX, int originY)
{
    return zoom ? zoomPoint(x, y, originX, originY) : fitPoint(x, y, w, h);
}
constexpr ClientPoint mainLength(std::int32_t lw, std::int32_t lh, int w, int h, bool zoom)
{
    return zoom ? ClientPoint{lw, lh} : fitLength(lw, lh, w, h);
}

// A mouse position in client pixels as a board point. Without zoom the client
// size divides, so an area with no width or height gives none.
constexpr std::optional<BoardPoint> boardFromClient(int px, int py, int w, int h, bool zoom, int originX, int originY)
{
    if (zoom)
        return BoardPoint{add32(px, originX), add32(py, originY)};
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return BoardPoint{mul32(px, BOARD_WIDTH) / w, mul32(py, BOARD_HEIGHT) / h};
}

}  // namespace mirvane
