/*
 * Words the German log lines about one input file and its targets and hands each to the observer
 * as an entry with its event and details. ConversionLog builds its lines in the one buffer line_,
 * so a line has to be complete before its entry is made and handed over before the next is begun.
 * TargetLines instead keeps its two lines ready in a block of its own, because they can recur at
 * every change of group.
 */
#include "conversion_log.h"

#include <charconv>
#include <cstring>

#include "cp1252.h"
#include "printable_ascii.h"

namespace kalvoran {
namespace {

void AppendNumber(std::string& line, std::int64_t number) {
  // The longest int64 takes 20 characters with its sign, so to_chars cannot run out of room. It
  // writes no terminating zero, hence the length in the append.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  line.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

// Lays out the block as the writing line, kCountRoom blanks, then the rest of the count line. For
// a target named a.csv the writing line takes 31 bytes, the count room bytes 31 to 50, and the
// remaining words start at byte 51.
TargetLines::TargetLines(const std::string& OutFilename, std::string_view InFilename)
    : writing_(LogEvent::Writing, {}, InFilename), written_(LogEvent::Written, {}, InFilename) {
  constexpr std::string_view kWriting = "Schreibe Zeilen in Datei ";
  text_.append(kWriting).append(OutFilename).append(".");
  writingLength_ = text_.size();
  text_.append(kCountRoom, ' ')
      .append(" Zeilen in Datei ")
      .append(OutFilename)
      .append(" geschrieben.");
  // The views are taken only now that text_ has its full length; a later append could move the
  // block and leave them dangling.
  const std::string_view text(text_);
  writing_.text = text.substr(0, writingLength_);
  writing_.target = writing_.text.substr(kWriting.size(), OutFilename.size());
  // The fixed words of both lines are plain ASCII, so the file name alone decides this for both,
  // and it is checked only once.
  writing_.printableAscii = IsPrintableAscii(OutFilename);
  written_.target = writing_.target;
  written_.printableAscii = writing_.printableAscii;
  writing_.memo = &writingMemo_;
  written_.memo = &writtenMemo_;
}

const LogEntry& TargetLines::Written(std::int64_t HWGindex) {
  char digits[kCountRoom];
  const auto end = std::to_chars(digits, digits + sizeof digits, HWGindex).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  // The digits are set flush right, against the words that follow. With a writing line of 31
  // bytes, the count 1234 starts at 31 + 20 - 4 = 47. A following count of 7 starts at 50; the old
  // digits before it stay in the block but lie outside the new view.
  const std::size_t start = writingLength_ + kCountRoom - length;
  std::memcpy(text_.data() + start, digits, length);
  written_.text = std::string_view(text_).substr(start);
  written_.lines = HWGindex;
  return written_;
}

// Both arguments are kept as references, so the observer and the name have to outlive this object.
ConversionLog::ConversionLog(RunObserver& observer, const std::string& InFilename)
    : observer_(observer), inFilename_(InFilename) {}

void ConversionLog::ShiftedRecord(std::int64_t line, std::string_view bytes) {
  line_.assign("Datensatz ");
  AppendNumber(line_, line + 1);
  line_.append(" von Datei \"")
      .append(inFilename_)
      .append("\" endet nicht mit dem erkannten Zeilenende!");
  LogEntry entry = Entry(LogEvent::ShiftedRecord);
  entry.record = line + 1;
  observer_.Log(entry);
  // Record fills line_ anew, so it may run only after the entry above has been handed over.
  Record(bytes);
}

void ConversionLog::IncompleteTail(std::int64_t length) {
  line_.clear();
  AppendNumber(line_, length);
  // The noun and the verb both follow the number: 1 Byte ... ist kein, 5 Bytes ... sind kein.
  line_.append(length == 1 ? " Byte am Ende von Datei \"" : " Bytes am Ende von Datei \"")
      .append(inFilename_)
      .append(length == 1 ? "\" ist kein vollst\u00e4ndiger Datensatz."
                          : "\" sind kein vollst\u00e4ndiger Datensatz.");
  LogEntry entry = Entry(LogEvent::Tail);
  entry.bytes = length;
  observer_.Log(entry);
}

// Logs two lines, first the message and then the text of the record it concerns.
void ConversionLog::GroupNotDetermined(std::string_view record) {
  line_.assign("HWG von \"").append(inFilename_).append("\" konnte nicht bestimmt werden!");
  observer_.Log(Entry(LogEvent::GroupUnknown));
  Record(record);
}

void ConversionLog::Writing(const TargetLines& lines) { observer_.Log(lines.Writing()); }

void ConversionLog::Written(std::int64_t HWGindex, TargetLines& lines) {
  observer_.Log(lines.Written(HWGindex));
}

void ConversionLog::NextSheet(const std::string& OutFilename, std::int64_t sheetRecords,
                              int sheet) {
  line_.assign("Datei ").append(OutFilename).append(": mehr als ");
  AppendNumber(line_, sheetRecords);
  line_.append(" Zeilen passen nicht auf ein Blatt; es geht weiter im Blatt \"Preise ");
  AppendNumber(line_, sheet);
  line_.append("\".");
  LogEntry entry = Entry(LogEvent::NextSheet);
  entry.target = OutFilename;
  observer_.Log(entry);
}

void ConversionLog::ReplacesEarlier(const std::string& OutFilename, std::string_view earlierInput) {
  line_.assign("Datei ")
      .append(OutFilename)
      .append(" enthielt das Ergebnis von Datei \"")
      .append(earlierInput)
      .append("\" aus diesem Lauf; es wird durch das von Datei \"")
      .append(inFilename_)
      .append("\" ersetzt!");
  LogEntry entry = Entry(LogEvent::TargetReplaced);
  entry.target = OutFilename;
  observer_.Log(entry);
}

// A later path may spell the target's name otherwise (on a file system
// that folds case) or reach it by another name: both are named.
void ConversionLog::KeptForLaterInput(const std::string& OutFilename, std::string_view laterInput) {
  line_.assign("Datei \"")
      .append(OutFilename)
      .append("\" wird in diesem Lauf noch als Eingabe \"")
      .append(laterInput)
      .append("\" gelesen; das Ergebnis von Datei \"")
      .append(inFilename_)
      .append(
          "\" ersetzt sie darum nicht, sie bleibt unver\u00e4ndert. W\u00e4hlen Sie ein "
          "anderes Zielverzeichnis oder geben Sie \"")
      .append(laterInput)
      .append("\" vor \"")
      .append(inFilename_)
      .append("\" an!");
  LogEntry entry = Entry(LogEvent::TargetKept);
  entry.target = OutFilename;
  observer_.Log(entry);
}

// Not a trouble: the files were killed runs', never a target.
void ConversionLog::StagingRemoved(std::string_view folder, std::size_t files) {
  line_.assign("Im Ordner \"").append(folder).append("\" ");
  // One file is told in words without a number; any other count is written out, so 3 gives wurden
  // 3 Zwischendateien.
  line_.append(files == 1 ? "wurde eine Zwischendatei" : "wurden ");
  if (files != 1) {
    AppendNumber(line_, static_cast<std::int64_t>(files));
    line_.append(" Zwischendateien");
  }
  line_.append(" (.kalvoran-*.tmp) abgebrochener L\u00e4ufe entfernt.");
  observer_.Log(Entry(LogEvent::StagingRemoved));
}

void ConversionLog::InputChanged() {
  line_.assign("Datei \"")
      .append(inFilename_)
      .append(
          "\" wurde w\u00e4hrend der Konvertierung ver\u00e4ndert; ihr Ziel gibt "
          "wom\u00f6glich nicht ihren ganzen Inhalt wieder!");
  observer_.Log(Entry(LogEvent::InputChanged));
}

void ConversionLog::Stopped() {
  line_.assign("Lauf abgebrochen: Datei \"")
      .append(inFilename_)
      .append("\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.");
  observer_.Log(Entry(LogEvent::Stopped));
}

void ConversionLog::SeparatorInField(std::int64_t records, std::int64_t firstRecord,
                                     std::string_view column) {
  line_.assign("Datei \"").append(inFilename_).append("\": ");
  AppendNumber(line_, records);
  line_.append(records == 1 ? " Datensatz enth\u00e4lt" : " Datens\u00e4tze enthalten")
      .append(" ein Semikolon oder Anf\u00fchrungszeichen in einem Feld (zuerst Datensatz ");
  AppendNumber(line_, firstRecord);
  line_.append(", Spalte \"");
  // The column's place is kept as offset and length rather than as a view, since the appends that
  // follow may move the buffer. The length is measured after conversion, because a Windows-1252
  // character such as an umlaut takes more than one byte in UTF-8.
  const std::size_t columnStart = line_.size();
  AppendCp1252AsUtf8(line_, column);
  const std::size_t columnLength = line_.size() - columnStart;
  line_
      .append(records == 1 ? "\"); beim Import verschieben sich seine Spalten."
                           : "\"); beim Import verschieben sich ihre Spalten.")
      .append(
          " Abhilfe: Zielformat \u203a Felder \u203a Felder in Anf\u00fchrungszeichen, wo "
          "n\u00f6tig (kalvoran-run: --quote).");
  LogEntry entry = Entry(LogEvent::SeparatorInField);
  entry.records = records;
  entry.record = firstRecord;
  // Taken once line_ is complete, so the view holds while the entry is handed over.
  entry.column = std::string_view(line_).substr(columnStart, columnLength);
  observer_.Log(entry);
}

void ConversionLog::Record(std::string_view record) {
  line_.assign("Zeile: \"");
  // The record is in the bytes of the price file, Windows-1252, while the log takes UTF-8.
  AppendCp1252AsUtf8(line_, record);
  observer_.Log(Entry(LogEvent::RecordText));
}

LogEntry ConversionLog::Entry(LogEvent event) const { return LogEntry(event, line_, inFilename_); }

}  // namespace kalvoran
