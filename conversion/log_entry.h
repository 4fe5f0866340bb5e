#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace kalvoran {

// What a log line says.
enum class LogEvent {
  Processing,      // Datei "…" wird bearbeitet
  Folder,          // "…" ist ein Verzeichnis
  Unknown,         // Datei "" ist unbekannt
  NotPriceFile,    // "…" ist keine Preisdatei
  NoValidFormat,   // Datenzeilen von Datei "…" haben kein gültiges Format!
  Layout,          // Datei Format von "…" ist PD 2012.
  Writing,         // Schreibe Zeilen in Datei ….
  Written,         // N Zeilen in Datei … geschrieben.
  ShiftedRecord,   // Datensatz N von Datei "…" endet nicht mit dem erkannten Zeilenende!
  GroupUnknown,    // HWG von "…" konnte nicht bestimmt werden!
  RecordText,      // Zeile: "… (the record after one of the two above)
  Tail,            // N Bytes am Ende von Datei "…" sind kein vollständiger Datensatz.
  Converted,       // Datei "…" konvertiert.
  Problem,         // Wir haben ein Problem: …!
  JobDone,         // Job done!
  NoLineEnd,       // Zeilenende muss CR, LF, LF/CR oder CR/LF sein
  InputChanged,    // Datei "…" wurde während der Konvertierung verändert; …
  TargetReplaced,  // Datei … enthielt das Ergebnis von Datei "…" aus diesem Lauf; …
  Stopped,         // Lauf abgebrochen: Datei "…" wurde nicht konvertiert; …
  RunStopped,      // Lauf abgebrochen. (between two paths)
  NotTreated,      // Datei "…" wird nicht bearbeitet. (after a failure ended the run)
  FolderCreated,   // Zielverzeichnis "…" wurde angelegt.
  // Datei "…": N Datensätze enthalten ein Semikolon …
  SeparatorInField,
  TargetKept,      // Datei "…" wird in diesem Lauf noch als Eingabe "…" gelesen; …
  StagingRemoved,  // Im Ordner "…" wurden N Zwischendateien … entfernt.
  NextSheet,       // Datei …: mehr als N Zeilen passen nicht auf ein Blatt; …
};

// What a run's observer made of a line that comes again and again, the same
// but for its count (the two lines about a group file, at every change of
// group in a price file sorted by article): kept with the line by the code
// that makes it, so that the observer makes its own form once and then
// copies it. The observer that filled it names itself in owner; the marks
// are its own.
struct HostLineMemo {
  const void* owner = nullptr;
  std::string text;
  std::size_t firstMark = 0;
  std::size_t secondMark = 0;
};

// One log line with the names and numbers it holds. Everything is borrowed
// from the caller and valid only during the call that receives it, so
// reporting a line costs no allocation.
struct LogEntry {
  LogEntry(LogEvent event, std::string_view text, std::string_view input = {})
      : event(event), text(text), input(input) {}

  LogEvent event;
  std::string_view text;                // the line as the user reads it, UTF-8
  std::string_view input;               // the path as dropped; empty for the run's own lines
  std::string_view target;              // a target file
  std::string_view layout;              // "PD 2009" or "PD 2012"
  std::optional<std::int64_t> lines;    // written to target
  std::optional<std::int64_t> record;   // number of a shifted record
  std::optional<std::int64_t> bytes;    // of a tail
  std::optional<std::int64_t> records;  // whose fields hold a separator
  std::string_view column;              // the first such field's column, UTF-8
  // What a failure comes down to, for the lines that report one.
  std::optional<FailureCause> cause;
  // Every byte of text lies between 0x20 and 0x7E, so a reader may show it
  // as it stands: told by lines that are handed over many times.
  bool printableAscii = false;
  // Where an observer may keep its form of this line; null for a line that
  // comes once.
  HostLineMemo* memo = nullptr;
};

}  // namespace kalvoran
