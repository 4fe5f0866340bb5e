#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalvoran {

enum class LogEventKind {
  Processing,     // Datei "…" wird bearbeitet
  Folder,         // "…" ist ein Verzeichnis
  Unknown,        // Datei "" ist unbekannt
  NotPriceFile,   // "…" ist keine Preisdatei
  NoValidFormat,  // Datenzeilen von Datei "…" haben kein gültiges Format!
  Layout,         // Datei Format von "…" ist PD 2012.
  Writing,        // Schreibe Zeilen in Datei ….
  Written,        // N Zeilen in Datei … geschrieben.
  ShiftedRecord,  // Datensatz N von Datei "…" endet nicht mit dem erkannten Zeilenende!
  GroupUnknown,   // HWG von "…" konnte nicht bestimmt werden!
  RecordText,     // Zeile: "… (the record after one of the two above)
  Tail,           // N Bytes am Ende von Datei "…" sind kein vollständiger Datensatz.
  Converted,      // Datei "…" konvertiert.
  Problem,        // Wir haben ein Problem: …!
  JobDone,        // Job done!
  NoLineEnd,      // Zeilenende muss CR, LF, LF/CR oder CR/LF sein
  Other,
};

// What one log line says, with the names and numbers it holds.
struct LogEvent {
  LogEventKind kind = LogEventKind::Other;
  std::string input;
  std::string target;
  std::string layout;
  std::optional<std::int64_t> lines;   // written to a target file
  std::optional<std::int64_t> record;  // number of a shifted record
  std::optional<std::int64_t> bytes;   // of a tail
};

std::string_view EventName(LogEventKind kind);

// True for the lines that report a path not converted or not whole, or a
// failure.
bool ReportsTrouble(LogEventKind kind);

// Tells the lines of one run apart. The paths given are those of the drop,
// in its order: every line is matched against the known wording with the
// exact path it must name, so no name can pass for another line.
class LogReader final {
 public:
  explicit LogReader(std::span<const std::string> paths) : paths_(paths) {}

  LogEvent Read(std::string_view line);

 private:
  LogEvent ReadAboutInput(std::string_view line) const;

  std::span<const std::string> paths_;
  std::size_t next_ = 0;  // the path whose first line comes next
  std::string input_;     // the path being converted
};

}  // namespace kalvoran
