#pragma once

// How a board is shown on one surface: zoom, the overview in the bottom-right
// quarter, the zoomed origin, the client size and smoothing. A window builds
// it from its flags before every drawing; an export takes the plain fit view.

#include "render/boardmapping.h"

#include <QSize>

#include <cstdint>
#include <optional>

namespace mirvane {

struct DisplaySettings {
    bool zoom = false;
    bool subWindow = false;
    // The board point at the client's top left while zoom is on; ignored while it is off.
    int originX = 0;
    int originY = 0;
    QSize client;
    // Strokes and circles anti-aliased, on a canvas that can.
    bool smooth = true;

    // The whole board fitted to a surface of that size, without the overview.
    static DisplaySettings fit(QSize client)
    {
        DisplaySettings s;
        s.client = client;
        return s;
    }

    int width() const { return client.width(); }
    int height() const { return client.height(); }
    ClientPoint mainPoint(std::int32_t x, std::int32_t y) const
    {
        return mirvane::mainPoint(x, y, width(), height(), zoom, originX, originY);
    }
    ClientPoint mainLength(std::int32_t lw, std::int32_t lh) const
    {
        return mirvane::mainLength(lw, lh, width(), height(), zoom);
    }
    ClientPoint subPoint(std::int32_t x, std::int32_t y) const { return subWindowPoint(x, y, width(), height()); }
    ClientPoint subLength(std::int32_t lw, std::int32_t lh) const
    {
        return subWindowLength(lw, lh, width(), height());
    }
    bool inClient(ClientPoint p) const { return p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height(); }
    // A mouse position as a board point; none while the client area is empty and zoom is off.
    std::optional<BoardPoint> boardPoint(int px, int py) const
    {
        return boardFromClient(px, py, width(), height(), zoom, originX, originY);
    }
};

}  // namespace mirvane
