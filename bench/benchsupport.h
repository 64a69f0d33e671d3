#pragma once

// What every benchmark program shares: its peak memory, and running the
// benchmarks it registered.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace mirvane::bench {

// The process's peak resident memory in kB, or -1 where the kernel does not say.
inline long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mirvane::bench
