#include "file_progress_text.h"

#include <algorithm>
#include <cstdint>

namespace kalvoran {

int FilePercent(const RunProgress& progress) {
  if (progress.fileBytes <= 0) return -1;
  const std::int64_t done = std::clamp<std::int64_t>(progress.fileBytesDone, 0, progress.fileBytes);
  // Whole numbers: a double misses whole percents (29 of 100 came out as 28).
  // Done times 100 would overflow only past 92 PB.
  return static_cast<int>(done * 100 / progress.fileBytes);
}

std::string FileCountText(const RunProgress& progress) {
  return "Datei " + std::to_string(progress.file) + " von " + std::to_string(progress.files);
}

std::string FileProgressText(const RunProgress& progress) {
  std::string text = FileCountText(progress);
  const int percent = FilePercent(progress);
  if (percent >= 0) text.append(" \u00b7 ").append(std::to_string(percent)).append(" %");
  return text;
}

}  // namespace kalvoran
