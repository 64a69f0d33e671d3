#pragma once

#include <functional>

namespace mirvane {

// The one application-wide 75 ms timer that drives playback, recording and export.
class Heartbeat {
public:
    static constexpr int TIMER_ID = 17;
    static constexpr int PERIOD_MS = 75;

    virtual ~Heartbeat() = default;
    // Starts (or restarts) the timer; the callback runs on the interface thread.
    virtual void start(std::function<void()> callback) = 0;
    virtual void stop() = 0;
};

}  // namespace mirvane
