#include "platform/usable_processors.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "write_behind.h"

namespace kalvoran {
namespace {

TEST(UsableProcessors, WriterThreadsFollowTheProcessorsTheProcessMayUse) {
  struct Case {
    unsigned processors;
    std::size_t threads;
  };
  // One processor: writing behind would only take turns with the caller.
  // Two or three: one writer beside the caller (and the read-ahead).
  for (const Case& test :
       {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{6, 2}, Case{64, 2}}) {
    EXPECT_EQ(WriteBehind::ThreadsFor(test.processors), test.threads) << test.processors;
  }
}

TEST(UsableProcessors, CpuQuotaCountsWholeProcessorsRoundedUp) {
  struct Case {
    const char* cpuMax;
    std::optional<unsigned> processors;
  };
  for (const Case& test :
       {Case{"200000 100000", 2}, Case{"150000 100000", 2}, Case{"50000 100000", 1},
        Case{"100000 100000\n", 1}, Case{"max 100000", std::nullopt},
        Case{"-1 100000", std::nullopt}, Case{"", std::nullopt}, Case{"100000", std::nullopt},
        Case{"100000 0", std::nullopt}}) {
    EXPECT_EQ(ProcessorsOfCpuQuota(test.cpuMax), test.processors) << '"' << test.cpuMax << '"';
  }
}

#if defined(__linux__)
// The count of a thread whose affinity names only some of the processors
// it was allowed; the test's own threads keep theirs.
unsigned UsableWithin(const cpu_set_t& allowed, int count) {
  unsigned usable = 0;
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    }
    if (::sched_setaffinity(0, sizeof set, &set) == 0) usable = UsableProcessors();
  }).join();
  return usable;
}

TEST(UsableProcessors, AreThoseOfTheAffinityMaskNotThoseInstalled) {
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int available = CPU_COUNT(&allowed);
  const unsigned all = UsableProcessors();
  EXPECT_LE(all, static_cast<unsigned>(available));
  EXPECT_EQ(UsableWithin(allowed, 1), 1u);
  for (const int count : {2, 3}) {
    if (count > available) continue;
    // A quota of the test's cgroup may allow less.
    EXPECT_EQ(UsableWithin(allowed, count), std::min<unsigned>(all, count)) << count;
  }
}
#endif

}  // namespace
}  // namespace kalvoran
