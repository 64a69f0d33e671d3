#pragma once

// The time a simulated sound card keeps: a thread that ticks every 0.1 s,
// one buffer's worth of sound.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace mirvane {

class SimulatedClock {
public:
    // Runs tick on the clock's own thread from now on.
    explicit SimulatedClock(std::function<void()> tick);
    // No tick runs once this has returned.
    ~SimulatedClock();
    SimulatedClock(const SimulatedClock&) = delete;
    SimulatedClock& operator=(const SimulatedClock&) = delete;

private:
    void run();

    const std::function<void()> tick;
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    std::thread thread;  // last: it starts once the rest is there
};

}  // namespace mirvane
