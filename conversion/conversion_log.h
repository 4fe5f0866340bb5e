#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run_observer.h"

namespace kalvoran {

// The two lines about one target file, "Schreibe Zeilen in Datei …." and
// "N Zeilen in Datei … geschrieben.", the only place that makes them. Made
// once for a target, also for a group file that many runs of records go
// to: in a file sorted by article the group changes at every record. Both
// lie in one block, with their entries ready to hand over, and the count
// goes into the room kept before the rest of its line, so a count line
// copies nothing but its digits. The entries point into the block, and a
// front end may keep its own form of each line with them, so the object
// stays where it was made.
class TargetLines final {
 public:
  TargetLines(const std::string& OutFilename, std::string_view InFilename);
  TargetLines(const TargetLines&) = delete;
  TargetLines& operator=(const TargetLines&) = delete;

  // Schreibe Zeilen in Datei ….
  const LogEntry& Writing() const { return writing_; }
  // N Zeilen in Datei … geschrieben.; valid until the next call.
  const LogEntry& Written(std::int64_t HWGindex);

 private:
  static constexpr std::size_t kCountRoom = 20;  // the digits of any int64, and a sign

  std::string text_;
  std::size_t writingLength_ = 0;
  LogEntry writing_;
  LogEntry written_;
  HostLineMemo writingMemo_;
  HostLineMemo writtenMemo_;
};

// The log lines about the records of one input file and the target files
// they went to, worded as the user reads them.
class ConversionLog final {
 public:
  ConversionLog(RunObserver& observer, const std::string& InFilename);

  void ShiftedRecord(std::int64_t line, std::string_view bytes);
  void IncompleteTail(std::int64_t length);
  void GroupNotDetermined(std::string_view record);
  void Writing(const TargetLines& lines);
  void Written(std::int64_t HWGindex, TargetLines& lines);
  // A workbook's sheet is full; the records go on in sheet number `sheet`.
  void NextSheet(const std::string& OutFilename, std::int64_t sheetRecords, int sheet);
  void ReplacesEarlier(const std::string& OutFilename, std::string_view earlierInput);
  void KeptForLaterInput(const std::string& OutFilename, std::string_view laterInput);
  void StagingRemoved(std::string_view folder, std::size_t files);
  void InputChanged();
  void Stopped();
  // column: its name as the header line spells it (Windows-1252).
  void SeparatorInField(std::int64_t records, std::int64_t firstRecord, std::string_view column);

 private:
  void Record(std::string_view record);
  // An entry about the input whose text is line_.
  LogEntry Entry(LogEvent event) const;

  RunObserver& observer_;
  const std::string& inFilename_;
  std::string line_;  // reused, so that a line costs no allocation
};

}  // namespace kalvoran
