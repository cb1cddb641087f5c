/*
 * Works out how many CPUs the process may use, as the smaller of its affinity mask and its control
 * group's CPU quota. availableCpus joins the two and keeps the answer. The quota search starts
 * from /proc/self/cgroup, whose lines lead to cgroup v2 or v1 files, and walks from the process's
 * group up to the root, keeping the tightest limit. A file that is absent or unreadable as numbers
 * counts as no limit, so on systems without control groups the affinity alone decides.
 */
#include "base/available_cpus.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace jkspecies {

namespace {

// An empty file gives an empty text, not nullopt; number() then refuses it.
std::optional<std::string> fileText(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The whole text must be a number once trailing newlines and blanks are cut: "100000\n" gives
// 100000, "12x" and "" give none. A minus sign is accepted, which the -1 of cgroup v1 needs.
std::optional<long long> number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// `path` and each folder above it, up to the hierarchy's root: a quota set on
// a parent holds for every group below it.
std::vector<std::string> groupAndAncestors(std::string path) {
  std::vector<std::string> groups;
  for (;;) {
    groups.push_back(path);
    if (path.empty() || path == "/") return groups;
    const std::size_t slash = path.rfind('/');
    // "/a/b" leads to "/a" and then "/". A path without a slash goes straight to "/", since substr
    // up to npos would return it unchanged and the loop would not end.
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
}

// The fewest CPUs a quota of the group at `path` (cgroup v2) or above it grants.
std::optional<std::size_t> unifiedQuota(const std::string& path) {
  std::optional<std::size_t> fewest;
  for (const std::string& group : groupAndAncestors(path)) {
    const std::optional<std::string> text = fileText("/sys/fs/cgroup" + group + "/cpu.max");
    if (!text) continue;
    const std::optional<std::size_t> cpus = cpusOfQuotaText(*text);
    // A group granting 4 CPUs under a parent granting 2 yields 2; value_or lets the first quota
    // found stand as it is.
    if (cpus) fewest = std::min(fewest.value_or(*cpus), *cpus);
  }
  return fewest;
}

// The same for cgroup v1's cpu controller, mounted at `mount`.
std::optional<std::size_t> cpuControllerQuota(const std::string& mount, const std::string& path) {
  std::optional<std::size_t> fewest;
  for (const std::string& group : groupAndAncestors(path)) {
    const std::string folder = mount + (group == "/" ? "" : group);
    const std::optional<std::string> quota = fileText(folder + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = fileText(folder + "/cpu.cfs_period_us");
    // A quota means nothing without its period, so a group lacking either file is passed over and
    // the walk goes on upwards.
    if (!quota || !period) continue;
    const std::optional<long long> q = number(*quota);
    const std::optional<long long> p = number(*period);
    if (!q || !p) continue;
    const std::optional<std::size_t> cpus = cpusOfQuota(*q, *p);
    if (cpus) fewest = std::min(fewest.value_or(*cpus), *cpus);
  }
  return fewest;
}

// Whether the comma-separated controllers of a cgroup v1 line include "cpu".
bool namesCpuController(std::string_view controllers) {
  while (!controllers.empty()) {
    const std::size_t comma = controllers.find(',');
    // Whole names are compared, so "cpuset" or "cpuacct" does not pass for "cpu", while
    // "cpuacct,cpu" does.
    if (controllers.substr(0, comma) == "cpu") return true;
    if (comma == std::string_view::npos) break;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<std::size_t> groupQuota() {
  const std::optional<std::string> groups = fileText("/proc/self/cgroup");
  if (!groups) return std::nullopt;
  std::optional<std::size_t> fewest;
  std::istringstream lines(*groups);
  std::string line;
  while (std::getline(lines, line)) {
    // hierarchy-ID:controllers:path
    const std::size_t first = line.find(':');
    // Without the test for npos, first + 1 would wrap to 0 and search the line from its start.
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    // Everything after the second colon, so a path may itself contain colons.
    const std::string path = line.substr(second + 1);
    std::optional<std::size_t> cpus;
    // A cgroup v2 line has no controllers, as in "0::/group". Where both versions are mounted,
    // lines of both kinds can give a quota and the smallest wins.
    if (controllers.empty()) {
      cpus = unifiedQuota(path);
    } else if (namesCpuController(controllers)) {
      cpus = cpuControllerQuota("/sys/fs/cgroup/cpu", path);
      // The controller may be mounted under either folder name; the second is tried when the first
      // yields no quota.
      if (!cpus) cpus = cpuControllerQuota("/sys/fs/cgroup/cpu,cpuacct", path);
    }
    if (cpus) fewest = std::min(fewest.value_or(*cpus), *cpus);
  }
  return fewest;
}

std::size_t affinityCpus() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails where the kernel's mask is larger than cpu_set_t, and the machine's CPU count
  // is used instead.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<std::size_t>(count) : 1;
  }
#endif
  // Elsewhere, or where the mask cannot be had: every CPU of the machine.
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<std::size_t> cpusOfQuota(long long quota, long long period) {
  // Covers the -1 of cgroup v1 and keeps a period of 0 out of the division.
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Rounds up: 150000 over 100000 gives 2, and 50000 over 100000 gives 1, not 0.
  return static_cast<std::size_t>((quota + period - 1) / period);
}

std::optional<std::size_t> cpusOfQuotaText(std::string_view cpuMax) {
  const std::size_t blank = cpuMax.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view quota = cpuMax.substr(0, blank);
  if (quota == "max") return std::nullopt;
  const std::optional<long long> q = number(quota);
  const std::optional<long long> p = number(cpuMax.substr(blank + 1));
  if (!q || !p) return std::nullopt;
  return cpusOfQuota(*q, *p);
}

std::size_t availableCpus() {
  // Read once: neither changes while a run lasts, as far as its threads go.
  static const std::size_t cpus = [] {
    const std::size_t affinity = affinityCpus();
    const std::optional<std::size_t> quota = groupQuota();
    return std::max<std::size_t>(1, quota ? std::min(affinity, *quota) : affinity);
  }();
  return cpus;
}

}  // namespace jkspecies
