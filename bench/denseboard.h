#pragma once

// A dense board for the benchmarks: one minute of handwriting, 100,000 pen
// Events in strokes of 100, random walks in all colours, one stroke in five
// thick; or as many minutes as asked, each as dense. The same seed every run,
// so that runs compare.

#include "model/board.h"
#include "model/event.h"

#include <algorithm>
#include <random>

namespace mirvane::bench {

constexpr int DENSE_EVENTS = 100000;
constexpr int DENSE_STROKE_EVENTS = 100;  // a DOWN, 98 DRAGs, an UP
constexpr int DENSE_FRAMES = 600;

inline void fillDenseBoard(Board& board, int minutes = 1)
{
    const int events = DENSE_EVENTS * minutes;
    board.reserve(events);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> step(-12, 12);
    std::uniform_int_distribution<int> placeX(100, 1900);
    std::uniform_int_distribution<int> placeY(100, 1400);
    for (int s = 0; s < events / DENSE_STROKE_EVENTS; ++s) {
        Event e;
        e.kind = s % 5 == 4 ? EVENTKIND_THICKPEN : EVENTKIND_PEN;
        e.color = 1 + s % 9;
        e.x = placeX(random);
        e.y = placeY(random);
        for (int k = 0; k < DENSE_STROKE_EVENTS; ++k) {
            const int index = s * DENSE_STROKE_EVENTS + k;
            e.frame = static_cast<int>(static_cast<long long>(index) * DENSE_FRAMES / DENSE_EVENTS);
            e.phase = k == 0 ? EVENTPHASE_DOWN : k == DENSE_STROKE_EVENTS - 1 ? EVENTPHASE_UP : EVENTPHASE_DRAG;
            if (e.phase == EVENTPHASE_DRAG) {
                e.x = std::clamp(e.x + step(random), 0, 1999);
                e.y = std::clamp(e.y + step(random), 0, 1499);
            }
            board.append(e);
        }
    }
}

}  // namespace mirvane::bench
