#pragma once

#include <chrono>

namespace kalvoran {

// Decides when a run hands pending messages to the event loop. That costs
// about as much as converting a record, so after a plain record it happens
// only every 10 ms, which keeps redraws, menus and dialogs live. After
// something the user should see at once (the busy indicator, the drop area's
// state) it happens at the next chance: that covers the start of a run. Log
// lines are no such change: the log collects them and shows them together
// when the loop next runs, so a run that logs a lot is not slowed to one
// redraw a line.
class MessageThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration INTERVAL = std::chrono::milliseconds(10);
  // Reading the clock costs a good part of a record's conversion, so only
  // every 16th call looks at it: still well under a millisecond of records.
  static constexpr int CALLS_PER_CLOCK_READING = 16;

  void MarkVisibleChange() { visibleChange_ = true; }

  // Counts a call; true when this one should read the clock and ask Due.
  // A countdown rather than a running count, so a run of any length cannot
  // make it overflow.
  bool ShouldReadClock() {
    if (--callsUntilClockReading_ == 0) {
      callsUntilClockReading_ = CALLS_PER_CLOCK_READING;
      return true;
    }
    return visibleChange_;
  }

  bool Due(Clock::time_point now) const {
    return visibleChange_ || now - lastProcessed_ >= INTERVAL;
  }

  void Processed(Clock::time_point now) {
    visibleChange_ = false;
    lastProcessed_ = now;
  }

 private:
  bool visibleChange_ = false;
  int callsUntilClockReading_ = CALLS_PER_CLOCK_READING;
  Clock::time_point lastProcessed_{};
};

}  // namespace kalvoran
