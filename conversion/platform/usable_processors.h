#pragma once

#include <optional>
#include <string_view>

namespace kalvoran {

// How many processors this process may run on: those of its affinity
// (taskset, a container's cpuset; on Windows the process affinity that a
// job or start /affinity sets), fewer where a CPU quota allows less time
// than that (a cgroup's cpu.max on Linux, docker --cpus). At least 1. The
// number of processors installed says nothing about the run's share of them.
unsigned UsableProcessors();

// The processors a cgroup's CPU quota amounts to, rounded up: "150000
// 100000" (cpu.max: quota and period in microseconds) gives 2, "max 100000"
// nothing. Also the two numbers of the older cpu.cfs_quota_us and
// cpu.cfs_period_us joined by a blank, where a quota of -1 means none.
std::optional<unsigned> ProcessorsOfCpuQuota(std::string_view cpuMax);

}  // namespace kalvoran
