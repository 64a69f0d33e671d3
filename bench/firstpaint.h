#pragma once

// For the start-up lines timed from exec: a program says on stdout, as a
// number on the steady clock (CLOCK_MONOTONIC, the clock of the one who
// started it), when its first window was painted.

#include <chrono>
#include <cstdio>

namespace mirvane::bench {

inline void reportFirstPaint()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

}  // namespace mirvane::bench
