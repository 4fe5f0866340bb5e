#pragma once

#include <chrono>

namespace kalvoran {

// Decides when the window shows a run's progress anew: a few times a
// second, which a reader can follow, and never per record. It is asked only
// where the run hands the event loop its messages, which has read the clock
// already.
class ProgressPace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration INTERVAL = std::chrono::milliseconds(250);

  // A run shows nothing for its first moment: most runs are over by then.
  void Start(Clock::time_point now) { lastShown_ = now; }
  bool Due(Clock::time_point now) const { return now - lastShown_ >= INTERVAL; }
  void Shown(Clock::time_point now) { lastShown_ = now; }

 private:
  Clock::time_point lastShown_{};
};

}  // namespace kalvoran
