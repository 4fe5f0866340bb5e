#pragma once

#include <chrono>

namespace kalvoran {

// Decides when something a run's host does now and then is due again: a
// redraw, a status line, writing the log. It is due once its interval has
// passed since it last happened, or at once after Hurry(). Reading the
// clock costs a good part of a record's conversion, so a host that asks
// often reads it only every so many calls, or at once after Hurry().
class ClockThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  // last: when it happened before; the default makes it due at once, now
  // keeps it back for its first interval.
  explicit ClockThrottle(Clock::duration interval, int callsPerClockReading = 1,
                         Clock::time_point last = {})
      : interval_(interval),
        callsPerClockReading_(callsPerClockReading),
        callsUntilClockReading_(callsPerClockReading),
        last_(last) {}

  // Counts a call; true when this one should read the clock and ask Due.
  // A countdown rather than a running count, so a run of any length cannot
  // make it overflow.
  bool ShouldReadClock() {
    if (--callsUntilClockReading_ == 0) {
      CountCallsAnew();
      return true;
    }
    return hurried_;
  }
  // Counts the calls afresh, as after a clock reading: the caller read the
  // clock anyway.
  void CountCallsAnew() { callsUntilClockReading_ = callsPerClockReading_; }

  // For something the user should see at once: due at the next chance.
  void Hurry() { hurried_ = true; }

  bool Due(Clock::time_point now) const { return hurried_ || now - last_ >= interval_; }

  void Happened(Clock::time_point now) {
    hurried_ = false;
    last_ = now;
  }

 private:
  Clock::duration interval_;
  int callsPerClockReading_;
  int callsUntilClockReading_;
  bool hurried_ = false;
  Clock::time_point last_;
};

}  // namespace kalvoran
