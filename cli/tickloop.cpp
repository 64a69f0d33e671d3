#include "cli/tickloop.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace mirvane::cli {

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

}  // namespace

bool runTicks(const std::function<bool()>& step)
{
    // An interrupted recording is still stopped and saved, and an interrupted
    // playback closes its device, rather than the process dying mid-way.
    g_interrupted.store(false, std::memory_order_relaxed);
    auto* oldInt = std::signal(SIGINT, onInterrupt);
    auto* oldTerm = std::signal(SIGTERM, onInterrupt);
    // Deadlines rather than plain sleeps, so the ticks do not drift by the
    // time each step takes.
    auto next = std::chrono::steady_clock::now();
    bool finished = false;
    while (!g_interrupted.load(std::memory_order_relaxed)) {
        next += std::chrono::milliseconds(TICK_MS);
        std::this_thread::sleep_until(next);
        if (g_interrupted.load(std::memory_order_relaxed))
            break;
        if (!step()) {
            finished = true;
            break;
        }
    }
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    return finished;
}

}  // namespace mirvane::cli
