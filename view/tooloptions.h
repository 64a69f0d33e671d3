#pragma once

// What the three tool property dialogs show and hand back, and the values
// last chosen in them. The last-used values belong to the process: every
// lecture's dialogs open with them, and they are never saved.

namespace mirvane {

struct LineSegmentOptions {
    int type = 0;        // 0 individual segments, 1 connected series, 2 closed series
    int arrowheads = 0;  // 0 none, 1 one direction, 2 two directions
    int alignment = 0;   // 0 arbitrary, 1 vertical, 2 horizontal
    int width = 0;       // 0 thin, 1 thick

    friend bool operator==(const LineSegmentOptions&, const LineSegmentOptions&) = default;
};

struct CircleOptions {
    int radiusMode = 0;    // 0 click to determine, 1 fixed
    int fixedRadius = 10;  // 1 .. 1000
    int width = 0;         // 0 thin, 1 thick

    friend bool operator==(const CircleOptions&, const CircleOptions&) = default;
};

struct GridOptions {
    int verticalCells = 1;    // 1 .. 20, the grid's rows
    int horizontalCells = 1;  // 1 .. 20, the grid's columns
    int type = 0;             // 0 grid, 1 lattice
    int latticeRadius = 1;    // 1 .. 500

    friend bool operator==(const GridOptions&, const GridOptions&) = default;
};

// A closed dialog: OK or Cancel, and the values it holds either way (on
// Cancel the ones it was given, or those a refused OK had already stored).
template <typename Options>
struct DialogResult {
    bool accepted = false;
    Options values;
};

namespace tooloptions {

extern LineSegmentOptions lastLineSegment;
extern CircleOptions lastCircle;
extern GridOptions lastGrid;

// Back to the values of a fresh start.
void reset();

}  // namespace tooloptions
}  // namespace mirvane
