#pragma once

// The program's 75 ms heartbeat for the commands that run sound without a
// window: a step every tick, on this thread, until it says stop or the user
// interrupts.

#include <functional>

namespace mirvane::cli {

constexpr int TICK_MS = 75;

// Runs step every TICK_MS until it returns false. Returns false when Ctrl-C
// or a termination signal ended the loop instead.
bool runTicks(const std::function<bool()>& step);

}  // namespace mirvane::cli
