/*
 * Words a run's progress and measures it by files alone.
 */
#include "run_progress_text.h"

#include <algorithm>

#include "run_share.h"

namespace kalvoran {

QString RunProgressText(const RunProgress& progress) {
  return QString::fromStdString(FileProgressText(progress));
}

QString RunProgressTitle(const RunProgress& progress, const RunShare& share) {
  const int percent = RunPercent(share);
  // RunPercent gives -1 when the share has no total.
  const QString how = percent >= 0 ? QStringLiteral("%1 %").arg(percent)
                                   : QString::fromStdString(FileCountText(progress));
  return QStringLiteral("Kalvoran \u2013 ") + how;
}

RunShare RunShareOf(const RunProgress& progress) {
  // Files count from 1: file 3 of 7 at 42 % gives 2 * 100 + 42 = 242 of 700. A percent below 0
  // counts as 0.
  const std::uint64_t before = progress.file > 0 ? progress.file - 1 : 0;
  const int percent = std::max(FilePercent(progress), 0);
  return {before * 100 + static_cast<std::uint64_t>(percent),
          static_cast<std::uint64_t>(progress.files) * 100};
}

}  // namespace kalvoran
