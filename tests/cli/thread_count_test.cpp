// kalvoran-run under taskset starts its writer threads by the processors it
// may run on, not by those installed.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/usable_processors.h"
#include "price_file_generator.h"
#include "temp_dir.h"
#include "write_behind.h"

namespace kalvoran {
namespace {

// The first count processors of those this test may run on, as taskset
// takes them ("3,5,6"); empty when there are fewer.
std::string FirstAllowed(int count) {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(cpu);
    --count;
  }
  return count == 0 ? list : std::string();
}

TEST(DriverThreads, WritersFollowTheProcessorsOfTaskset) {
  if (std::system("command -v taskset >/dev/null") != 0) GTEST_SKIP() << "no taskset";
  testing::TempDir dir;
  // Two groups at every record, so that both group files fill their halves
  // many times and write behind.
  const std::string input = dir / "P.DAT";
  {
    std::FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    testing::PriceFileShape shape;
    shape.records = 20000;
    shape.groupRecords = 1;
    shape.groups = 2;
    ASSERT_TRUE(testing::WritePriceFile(file, shape));
    std::fclose(file);
  }
  const unsigned quota = UsableProcessors();
  for (const int processors : {1, 2, 4}) {
    const std::string cpus = FirstAllowed(processors);
    if (cpus.empty()) continue;
    SCOPED_TRACE("taskset -c " + cpus);
    const std::string countFile = dir / "threads";
    std::remove(countFile.c_str());
    // The sanitizers' runtime would rather come first; the shim holds none.
    const std::string command = "KALVORAN_TEST_THREAD_COUNT='" + countFile + "' LD_PRELOAD='" +
                                KALVORAN_THREAD_COUNT_SHIM +
                                "' ASAN_OPTIONS=verify_asan_link_order=0 taskset -c " + cpus +
                                " '" KALVORAN_RUN_PATH "' --split --quiet --target '" +
                                dir.Path().string() + "' '" + input + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream count(countFile);
    int started = -1;
    count >> started;
    // The input's read-ahead, and the writers.
    const auto usable = std::min<unsigned>(static_cast<unsigned>(processors), quota);
    EXPECT_EQ(started, 1 + static_cast<int>(WriteBehind::ThreadsFor(usable)));
  }
}

}  // namespace
}  // namespace kalvoran
