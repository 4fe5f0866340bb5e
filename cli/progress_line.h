#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "run_progress.h"

namespace kalvoran {

// "Datei 3 von 7 · 42 % · 215 MB/s · noch 0:12": the file, how much of its
// bytes are done, and, once a rate is known, the rate and the time its rest
// takes at it. bytesPerSecond 0: not known yet.
std::string ProgressText(const RunProgress& progress, double bytesPerSecond);

// One status line on a terminal, redrawn in place and wiped when done, so
// that the log around it stays as it is.
class ProgressLine final {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressLine(std::FILE* out) : out_(out) {}

  // Draws the line anew for the progress as it is at `now`.
  void Show(const RunProgress& progress, Clock::time_point now);
  // Wipes the line, if it is shown, and puts the cursor at its start.
  void Clear();
  bool Shown() const { return shownWidth_ > 0; }

 private:
  std::FILE* out_;
  std::size_t shownWidth_ = 0;  // in characters
  std::size_t file_ = 0;        // the file the rate is measured on
  Clock::time_point fileStart_{};
  std::int64_t bytesAtStart_ = 0;
};

}  // namespace kalvoran
