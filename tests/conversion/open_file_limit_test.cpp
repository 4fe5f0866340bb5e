#include "platform/open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace kalvoran {
namespace {

// A process started with a low soft limit gets as many files as it asks for,
// up to the hard limit, and never fewer than it had.
TEST(OpenFileLimit, SoftLimitIsRaisedTowardsTheHardLimit) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 400) GTEST_SKIP() << "hard limit too low";
  limit.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

  EXPECT_EQ(AllowOpenFiles(50), 100u);
  EXPECT_EQ(AllowOpenFiles(400), 400u);
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, 400u);
  EXPECT_EQ(AllowOpenFiles(200), 400u);
}

}  // namespace
}  // namespace kalvoran
