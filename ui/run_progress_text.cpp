#include "run_progress_text.h"

#include <algorithm>

namespace kalvoran {
namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

}  // namespace

int FilePercent(const RunProgress& progress) {
  if (progress.fileBytes <= 0) return -1;
  const std::int64_t done = std::clamp<std::int64_t>(progress.fileBytesDone, 0, progress.fileBytes);
  // Done times 100 would overflow only past 92 PB; a double would round 99.99 up.
  return static_cast<int>(done * 100 / progress.fileBytes);
}

QString RunProgressText(const RunProgress& progress) {
  QString text = QStringLiteral("Datei %1 von %2").arg(progress.file).arg(progress.files);
  const int percent = FilePercent(progress);
  if (percent >= 0) text += kDot + QStringLiteral("%1 %").arg(percent);
  return text;
}

QString RunProgressTitle(const RunProgress& progress) {
  const int percent = FilePercent(progress);
  const QString how =
      percent >= 0 ? QStringLiteral("%1 %").arg(percent)
                   : QStringLiteral("Datei %1 von %2").arg(progress.file).arg(progress.files);
  return QStringLiteral("Kalvoran \u2013 ") + how;
}

RunShare RunShareOf(const RunProgress& progress) {
  const std::uint64_t before = progress.file > 0 ? progress.file - 1 : 0;
  const int percent = std::max(FilePercent(progress), 0);
  return {before * 100 + static_cast<std::uint64_t>(percent),
          static_cast<std::uint64_t>(progress.files) * 100};
}

}  // namespace kalvoran
