// How many CPUs this process may run on: the CPUs of its affinity mask
// (taskset, a batch scheduler's cpuset), further limited by the CPU quota of
// its control group where one is set (a container's --cpus, a systemd
// CPUQuota=). Every thread count of the program starts from this, so that a
// process held to one CPU starts no threads it cannot run.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace jkspecies {

// At least 1.
std::size_t availableCpus();

// The CPUs a quota grants, rounded up, from the text of a cgroup v2
// "cpu.max" file ("max 100000" or "150000 100000"): none where there is no
// quota or the text cannot be read.
std::optional<std::size_t> cpusOfQuotaText(std::string_view cpuMax);

// The same from cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us (-1 for
// no quota).
std::optional<std::size_t> cpusOfQuota(long long quota, long long period);

}  // namespace jkspecies
