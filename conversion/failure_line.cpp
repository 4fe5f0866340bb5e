/*
 * Turns an exception into German text for the user and into a RunFailure that sums it up.
 * ProblemLine builds the whole log line from FailureMessage, the caller's outcome and the advice
 * from WayOut, while DescribeFailure separately picks the cause, file and role. Both look for a
 * ConversionError by dynamic_cast, so an exception of another type brings no advice. Nothing here
 * logs or keeps state.
 */
#include "failure_line.h"

#include <new>

#include "platform/path_rules.h"

namespace kalvoran {
namespace {

// Looks only at the last character, so a message that closes with a quote or bracket after its
// period counts as unfinished, as does empty text.
bool EndsSentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// The words continue a sentence; one that begins with them needs a capital.
std::string Capitalized(std::string_view words) {
  std::string text(words);
  // Only ASCII a to z change, by their fixed distance of 32 ('w', 119, becomes 'W', 87); a leading
  // umlaut lies outside that range and stays as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

constexpr const char* kOutOfMemory =
    "Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang abzuschlie\u00dfen";

}  // namespace

std::string FailureMessage(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return kOutOfMemory;
  return failure.what();
}

std::string WayOut(FailureCause cause, FileRole role, std::string_view path,
                   const WayOutWords& words) {
  const std::string name(FileNamePart(path, NATIVE_PATH_STYLE));
  // Closes the advice as its second step, so the texts it is appended to must end without a
  // period.
  const std::string again = "; dann " + std::string(words.again) + ".";
  const bool target = role == FileRole::Target;
  switch (cause) {
    case FailureCause::Held:
      return "Datei " + Quoted(name) +
             " ist in einem anderen Programm ge\u00f6ffnet (zum Beispiel Excel). Schlie\u00dfen "
             "Sie sie dort und " +
             std::string(words.again) + ".";
    case FailureCause::Denied:
      if (target) {
        return "Die Datei oder ihr Ordner ist schreibgesch\u00fctzt, oder es fehlt das Recht, "
               "dort zu schreiben. Heben Sie den Schreibschutz auf oder " +
               std::string(words.otherFolder) + again;
      }
      return "Es fehlt das Recht, die Datei zu lesen. Kopieren Sie sie in einen eigenen Ordner" +
             again;
    case FailureCause::DiskFull:
      return "Auf dem Datentr\u00e4ger des Ziels ist kein Platz mehr. Schaffen Sie dort Platz "
             "oder " +
             std::string(words.otherFolder) + again;
    case FailureCause::TooLarge:
      return "Die Datei wird zu gro\u00df f\u00fcr das Dateisystem des Ziels (FAT32 nimmt je "
             "Datei h\u00f6chstens 4 GiB auf). " +
             Capitalized(words.otherFolder) + " auf einem Datentr\u00e4ger mit NTFS oder exFAT" +
             again;
    case FailureCause::Device:
      return std::string(target ? "Der Datentr\u00e4ger des Ziels"
                                : "Der Datentr\u00e4ger der Datei") +
             " oder die Netzverbindung dorthin hat versagt. Pr\u00fcfen Sie beides" + again;
    case FailureCause::Missing:
      if (target) {
        return "Der Zielordner ist nicht (mehr) vorhanden. " + Capitalized(words.otherFolder) +
               again;
      }
      return "Die Datei ist nicht (mehr) vorhanden. Pr\u00fcfen Sie ihren Namen und Ordner" + again;
    // Falls through to the empty text, which ProblemLine takes as no advice.
    case FailureCause::Other:
      break;
  }
  return {};
}

RunFailure DescribeFailure(const std::exception& failure, std::string_view input) {
  RunFailure described;
  const auto* known = dynamic_cast<const ConversionError*>(&failure);
  // A ConversionError without a path cannot name its file, so it is treated like any foreign
  // exception and the input stands in.
  if (known != nullptr && !known->Path().empty()) {
    described.cause = known->Cause();
    described.file = known->Path();
    described.role = known->Role();
  } else {
    described.file = input;
    described.role = FileRole::Input;
  }
  return described;
}

std::string ProblemLine(const std::exception& failure, std::string_view outcome,
                        const WayOutWords& words) {
  std::string line = "Wir haben ein Problem: " + FailureMessage(failure);
  std::string advice;
  if (const auto* known = dynamic_cast<const ConversionError*>(&failure)) {
    advice = WayOut(known->Cause(), known->Role(), known->Path(), words);
  }
  // With nothing to follow, the message is closed here. Otherwise it needs a period and a space
  // before the next sentence: "Kein Platz" with an outcome becomes "Kein Platz. Datei ...", while
  // a message ending in "." gets the space alone.
  if (outcome.empty() && advice.empty()) {
    if (!EndsSentence(line)) line += '!';
    return line;
  }
  line += EndsSentence(line) ? " " : ". ";
  if (!outcome.empty()) {
    line.append(outcome);
    if (!advice.empty()) line += ' ';
  }
  return line + advice;
}

}  // namespace kalvoran
