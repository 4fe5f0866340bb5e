#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "usable_processors.h"

namespace kalvoran {
namespace {

#if defined(__linux__)
// The affinity mask may name more processors than a cpu_set_t holds on a
// large machine: the set grows until the system takes it.
unsigned AffinityProcessors() {
  for (std::size_t count = 1024; count <= (std::size_t{1} << 20); count *= 2) {
    std::vector<cpu_set_t> set(CPU_ALLOC_SIZE(count) / sizeof(cpu_set_t) + 1);
    const std::size_t bytes = set.size() * sizeof(cpu_set_t);
    if (::sched_getaffinity(0, bytes, set.data()) == 0) {
      return static_cast<unsigned>(CPU_COUNT_S(bytes, set.data()));
    }
    if (errno != EINVAL) break;
  }
  return 0;
}

std::optional<std::string> FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  return line;
}

// The tightest quota of the process's cgroup and those above it: a quota
// holds for everything below its group. The unified hierarchy (cgroup v2)
// first, then the cpu controller of the older one.
std::optional<unsigned> QuotaProcessors() {
  std::ifstream groups("/proc/self/cgroup");
  std::optional<unsigned> tightest;
  const auto consider = [&](std::optional<unsigned> processors) {
    if (processors && (!tightest || *processors < *tightest)) tightest = processors;
  };
  std::string line;
  while (std::getline(groups, line)) {
    // hierarchy-ID:controllers:path
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    const bool unified = line.compare(0, first, "0") == 0 && controllers.empty();
    std::istringstream names(controllers);
    std::string name;
    bool cpu = false;
    while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
    if (!unified && !cpu) continue;
    for (;;) {
      if (unified) {
        if (const auto cpuMax = FirstLine("/sys/fs/cgroup" + path + "/cpu.max"))
          consider(ProcessorsOfCpuQuota(*cpuMax));
      } else {
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
          const std::string folder = mount + path;
          const auto quota = FirstLine(folder + "/cpu.cfs_quota_us");
          const auto period = FirstLine(folder + "/cpu.cfs_period_us");
          if (quota && period) consider(ProcessorsOfCpuQuota(*quota + " " + *period));
        }
      }
      if (path.empty() || path == "/") break;
      const auto slash = path.find_last_of('/');
      path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
  }
  return tightest;
}
#endif

}  // namespace

unsigned UsableProcessors() {
  unsigned processors = 0;
#if defined(__linux__)
  processors = AffinityProcessors();
  if (const auto quota = QuotaProcessors()) {
    processors = processors == 0 ? *quota : std::min(processors, *quota);
  }
#endif
  if (processors == 0) processors = std::thread::hardware_concurrency();
  return std::max(processors, 1u);
}

}  // namespace kalvoran
