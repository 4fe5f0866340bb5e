/*
 * Builds the German progress text from a run's file counters and percentage.
 */
#include "file_progress_text.h"

namespace kalvoran {

std::string FileCountText(const RunProgress& progress) {
  return "Datei " + std::to_string(progress.file) + " von " + std::to_string(progress.files);
}

std::string FileProgressText(const RunProgress& progress) {
  std::string text = FileCountText(progress);
  const int percent = FilePercent(progress);
  // A negative percent means not known; 0 is shown.
  if (percent >= 0) text.append(" \u00b7 ").append(std::to_string(percent)).append(" %");
  return text;
}

}  // namespace kalvoran
