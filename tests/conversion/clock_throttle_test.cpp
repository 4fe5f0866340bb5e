// The one throttle of the hosts: the window's messages and progress, the
// driver's log and status line.
#include "clock_throttle.h"

#include <gtest/gtest.h>

namespace kalvoran {
namespace {

using namespace std::chrono_literals;
using Clock = ClockThrottle::Clock;

TEST(ClockThrottle, IsDueAtOnceUnlessStartedNow) {
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(ClockThrottle(10ms).Due(start));
  const ClockThrottle started(250ms, 1, start);
  EXPECT_FALSE(started.Due(start + 249ms));
  EXPECT_TRUE(started.Due(start + 250ms));
}

// After it happened it waits its interval, counted from when it happened.
TEST(ClockThrottle, WaitsItsIntervalAfterItHappened) {
  for (const Clock::duration interval : {Clock::duration(10ms), Clock::duration(250ms)}) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(interval).count());
    ClockThrottle throttle(interval);
    const Clock::time_point start = Clock::now();
    throttle.Happened(start);
    EXPECT_FALSE(throttle.Due(start));
    EXPECT_FALSE(throttle.Due(start + interval - 1ms));
    EXPECT_TRUE(throttle.Due(start + interval));
    throttle.Happened(start + interval + 10ms);
    EXPECT_FALSE(throttle.Due(start + 2 * interval));
    EXPECT_TRUE(throttle.Due(start + 2 * interval + 10ms));
  }
}

TEST(ClockThrottle, ReadsTheClockEveryNthCallOrAfterAHurry) {
  ClockThrottle throttle(10ms, 16);
  for (int period = 0; period < 3; ++period) {
    for (int call = 1; call < 16; ++call) EXPECT_FALSE(throttle.ShouldReadClock()) << call;
    EXPECT_TRUE(throttle.ShouldReadClock());
  }
  throttle.Hurry();
  EXPECT_TRUE(throttle.ShouldReadClock());
}

// Where the clock was read for another reason, the count starts anew.
TEST(ClockThrottle, CountsCallsAnewWhenTold) {
  ClockThrottle throttle(100ms, 32);
  for (int call = 1; call < 32; ++call) EXPECT_FALSE(throttle.ShouldReadClock());
  throttle.CountCallsAnew();
  for (int call = 1; call < 32; ++call) EXPECT_FALSE(throttle.ShouldReadClock()) << call;
  EXPECT_TRUE(throttle.ShouldReadClock());
}

TEST(ClockThrottle, HurryMakesItDueAtOnceAndOnlyOnce) {
  ClockThrottle throttle(10ms, 16);
  const Clock::time_point start = Clock::now();
  throttle.Happened(start);
  throttle.Hurry();
  EXPECT_TRUE(throttle.Due(start + 1ms));
  throttle.Happened(start + 1ms);
  EXPECT_FALSE(throttle.Due(start + 2ms));
  EXPECT_FALSE(throttle.ShouldReadClock());
}

}  // namespace
}  // namespace kalvoran
