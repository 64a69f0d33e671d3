#include "audio/simulatedclock.h"

#include <chrono>
#include <utility>

namespace mirvane {

namespace {

constexpr auto CLOCK_PERIOD = std::chrono::milliseconds(100);

}  // namespace

SimulatedClock::SimulatedClock(std::function<void()> onTick)
    : tick(std::move(onTick)), thread([this] { run(); })
{
}

SimulatedClock::~SimulatedClock()
{
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    wake.notify_all();
    thread.join();
}

// Clock thread. A steady 0.1 s per tick, as a sound card keeps time; when
// the thread falls behind it catches up, as a card delivers what it recorded.
void SimulatedClock::run()
{
    std::unique_lock lock(mutex);
    auto next = std::chrono::steady_clock::now() + CLOCK_PERIOD;
    while (!wake.wait_until(lock, next, [&] { return quit; })) {
        next += CLOCK_PERIOD;
        lock.unlock();
        tick();
        lock.lock();
    }
}

}  // namespace mirvane
