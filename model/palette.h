#pragma once

// The lecture's ten colours and the pens drawn with them. Pens are plain
// records here; the view turns them into its own pen objects.

#include <array>
#include <cstdint>

namespace mirvane {

constexpr int PALETTE_SIZE = 10;
constexpr int PEN_COUNT = 30;  // three width classes of ten colours

// 0x00BBGGRR, red in the low byte; index 0 (white) cannot be chosen.
constexpr std::array<std::uint32_t, PALETTE_SIZE> PALETTE = {
    0xffffff,  // white
    0x000000,  // black
    0x0000ff,  // red
    0x00d200,  // green
    0xfa0000,  // blue
    0x969696,  // grey
    0x0064be,  // brown
    0xc800c8,  // purple
    0xfac800,  // cyan
    0x00ffff,  // yellow
};

constexpr std::array<int, 3> PEN_WIDTHS = {1, 3, 8};

struct Pen {
    std::uint32_t color = 0;  // 0x00BBGGRR
    int width = 1;            // pixels
    bool dashed = false;

    friend bool operator==(const Pen&, const Pen&) = default;
};

constexpr int redOf(std::uint32_t bgr) { return static_cast<int>(bgr & 0xff); }
constexpr int greenOf(std::uint32_t bgr) { return static_cast<int>((bgr >> 8) & 0xff); }
constexpr int blueOf(std::uint32_t bgr) { return static_cast<int>((bgr >> 16) & 0xff); }

// pens[i]: width class i / 10, colour i % 10.
std::array<Pen, PEN_COUNT> makePens();
Pen makeDashedPen();

}  // namespace mirvane
