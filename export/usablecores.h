#pragma once

// How many cores the calling thread may run on: the exports' default number
// of jobs. A process pinned to a few cores (taskset, a container's cpuset)
// gets as many jobs as it has cores, not as many as the machine has.

namespace mirvane {

// The CPUs in the calling thread's affinity mask, at least 1; where the
// system does not tell, the cores Qt sees.
int usableCores();

}  // namespace mirvane
