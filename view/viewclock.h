#pragma once

// The wall clock that seeking and the export's slices measure time with. The
// program reads the steady clock; tests hold a clock they move by hand.

#include "model/scribbledoc.h"

#include <chrono>
#include <cstdint>

namespace mirvane {

class ViewClock {
public:
    virtual ~ViewClock() = default;
    // Milliseconds since a fixed start of the clock's choosing; never goes back.
    virtual std::int64_t nowMilliseconds() const = 0;
};

class SteadyViewClock : public ViewClock {
public:
    std::int64_t nowMilliseconds() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// A clock reading as whole seconds and milliseconds (0..999).
constexpr SeekClock seekClockAt(std::int64_t milliseconds)
{
    std::int64_t seconds = milliseconds / 1000;
    std::int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        seconds -= 1;
        rest += 1000;
    }
    return {seconds, static_cast<int>(rest)};
}

// Whole seconds come off the seconds part until the milliseconds can take the rest.
constexpr SeekClock movedBack(SeekClock clock, std::int64_t milliseconds)
{
    std::int64_t ms = clock.milliseconds - milliseconds;
    std::int64_t seconds = clock.seconds;
    if (ms < 0) {
        const std::int64_t borrow = (-ms + 999) / 1000;
        seconds -= borrow;
        ms += borrow * 1000;
    }
    return {seconds, static_cast<int>(ms)};
}

constexpr std::int64_t elapsedMilliseconds(SeekClock now, SeekClock since)
{
    return (now.seconds - since.seconds) * 1000 + (now.milliseconds - since.milliseconds);
}

}  // namespace mirvane
