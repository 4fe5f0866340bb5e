/*
 * Words the German line that sums up a run. DescribeRunOutcome counts the paths converted whole
 * and picks a sentence by how the run ended; for a failed run FailureSummary supplies the cause
 * and the file name. Each outcome that sets attention also ends in kDetails, which points to the
 * log.
 */
#include "run_outcome_text.h"

#include <algorithm>

#include "platform/path_rules.h"

namespace kalvoran {
namespace {

// Starts with a space and a dash, so it can follow a finished sentence directly.
const QString kDetails = QStringLiteral(" \u2013 Einzelheiten im Protokoll");

// Only 1 takes the singular; 0 gives "0 Dateien".
QString Files(std::size_t count) {
  return count == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(count);
}

QString FileName(const std::string& path) {
  const std::string_view name = FileNamePart(path, NATIVE_PATH_STYLE);
  // The size is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The cause in a few words, with the file it concerns.
QString FailureSummary(const RunFailure& failure) {
  const QString name = FileName(failure.file);
  // For a target, refused or failed access concerns writing instead of reading, and Missing speaks
  // of its folder instead of the file.
  const bool target = failure.role == FileRole::Target;
  switch (failure.cause) {
    case FailureCause::Held:
      return QStringLiteral("%1 ist in einem anderen Programm ge\u00f6ffnet").arg(name);
    case FailureCause::Denied:
      return target ? QStringLiteral("%1 darf nicht geschrieben werden").arg(name)
                    : QStringLiteral("%1 darf nicht gelesen werden").arg(name);
    case FailureCause::DiskFull:
      return QStringLiteral("kein Platz mehr f\u00fcr %1").arg(name);
    case FailureCause::TooLarge:
      return QStringLiteral("%1 ist zu gro\u00df f\u00fcr den Datentr\u00e4ger").arg(name);
    case FailureCause::Device:
      return target ? QStringLiteral("%1 lie\u00df sich nicht schreiben").arg(name)
                    : QStringLiteral("%1 lie\u00df sich nicht lesen").arg(name);
    case FailureCause::Missing:
      return target ? QStringLiteral("Zielordner f\u00fcr %1 nicht gefunden").arg(name)
                    : QStringLiteral("%1 nicht gefunden").arg(name);
    case FailureCause::Other:
      break;
  }
  // Reached for Other; without a file name the sentence speaks of the conversion as a whole.
  return name.isEmpty() ? QStringLiteral("die Umwandlung ist gescheitert")
                        : QStringLiteral("%1 konnte nicht bearbeitet werden").arg(name);
}

}  // namespace

RunOutcomeText DescribeRunOutcome(const RunOutcome& outcome, std::size_t dropped) {
  const auto whole = static_cast<std::size_t>(std::count_if(
      outcome.paths.begin(), outcome.paths.end(),
      [](const PathResult& path) { return KindOf(path.outcome) == PathOutcomeKind::Whole; }));
  switch (outcome.end) {
    case RunEnd::Finished:
      // Tested before whole == 0, so a run given no paths reads "Fertig: 0 Dateien konvertiert"
      // and asks for no attention.
      if (whole == dropped) {
        return {QStringLiteral("Fertig: %1 konvertiert").arg(Files(whole)), false};
      }
      if (whole == 0) return {QStringLiteral("Fertig: keine Datei konvertiert") + kDetails, true};
      // With 2 of 3 paths whole this reads "Fertig: 2 von 3 Dateien ganz konvertiert", followed by
      // kDetails.
      return {QStringLiteral("Fertig: %1 von %2 ganz konvertiert").arg(whole).arg(Files(dropped)) +
                  kDetails,
              true};
    case RunEnd::Stopped:
      return {QStringLiteral("Abgebrochen: %1 von %2 konvertiert").arg(whole).arg(Files(dropped)),
              false};
    case RunEnd::NotStarted:
      return {QStringLiteral("Nicht begonnen: kein Zeilenende gew\u00e4hlt") + kDetails, true};
    case RunEnd::Failed:
      break;
  }
  const QString summary = outcome.failure ? FailureSummary(*outcome.failure)
                                          : QStringLiteral("die Umwandlung ist gescheitert");
  // Joined with + instead of arg, so a percent sign in a file name is not taken for a placeholder.
  return {QStringLiteral("Fehler: ") + summary + kDetails, true};
}

}  // namespace kalvoran
