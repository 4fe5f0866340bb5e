/*
 * Builds the progress text and redraws it in place on one terminal line. Show measures the rate of
 * the current file, has ProgressText word it, and pads the result over what stood there before;
 * Clear wipes as many characters as Show last left on the line.
 */
#include "progress_line.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "file_progress_text.h"

namespace kalvoran {
namespace {

constexpr std::string_view kDot = " \u00b7 ";

// Rounds up, so a rest of 0.3 seconds still shows as 0:01. 3725.2 seconds become 3726 and give
// 1:02:06.
std::string TimeLeft(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so kDot is four bytes but
// three characters.
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::string ProgressText(const RunProgress& progress, double bytesPerSecond) {
  std::string text = FileProgressText(progress);
  if (FilePercent(progress) < 0 || bytesPerSecond <= 0) return text;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.0f MB/s", bytesPerSecond / 1e6);
  // With 600 MB left at 50 MB/s this is 12 seconds, shown as 0:12.
  const double left =
      static_cast<double>(progress.fileBytes - progress.fileBytesDone) / bytesPerSecond;
  text.append(kDot).append(rate).append(kDot).append("noch ").append(TimeLeft(left));
  return text;
}

// The rate is that of the current file since the line first saw it; it is
// told once the file has run for a moment.
void ProgressLine::Show(const RunProgress& progress, Clock::time_point now) {
  if (progress.file != file_) {
    file_ = progress.file;
    fileStart_ = now;
    bytesAtStart_ = progress.fileBytesDone;
  }
  const double seconds = std::chrono::duration<double>(now - fileStart_).count();
  // Waiting half a second also keeps the division away from a time of zero.
  const double rate =
      seconds >= 0.5 ? static_cast<double>(progress.fileBytesDone - bytesAtStart_) / seconds : 0;
  const std::string text = ProgressText(progress, rate);
  const std::size_t width = Characters(text);
  std::string line = "\r" + text;
  // The carriage return erases nothing, so spaces cover the rest of a longer earlier text.
  if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  shownWidth_ = std::max(width, shownWidth_);
}

void ProgressLine::Clear() {
  if (shownWidth_ == 0) return;
  std::string wipe = "\r";
  wipe.append(shownWidth_, ' ').append("\r");
  std::fputs(wipe.c_str(), out_);
  std::fflush(out_);
  shownWidth_ = 0;
}

}  // namespace kalvoran
