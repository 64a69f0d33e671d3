#include "export/usablecores.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <sched.h>

namespace mirvane {

int usableCores()
{
    // The mask may be wider than a cpu_set_t on machines with very many
    // CPUs: the kernel says so with EINVAL, and a larger set is tried.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool known = sched_getaffinity(0, size, set) == 0;
        const int count = known ? CPU_COUNT_S(size, set) : 0;
        const bool tooSmall = !known && errno == EINVAL;
        CPU_FREE(set);
        if (known)
            return std::max(1, count);
        if (!tooSmall)
            break;
    }
    return std::max(1, QThread::idealThreadCount());
}

}  // namespace mirvane
