#include "log_events.h"

#include <array>
#include <charconv>

namespace kalvoran {
namespace {

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool TakeSuffix(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

// The decimal number at the start of text.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

std::string Quoted(std::string_view path) {
  std::string quoted;
  quoted.reserve(path.size() + 2);
  quoted.append(1, '"').append(path).append(1, '"');
  return quoted;
}

LogEvent Event(LogEventKind kind, std::string_view input) {
  LogEvent event;
  event.kind = kind;
  event.input = input;
  return event;
}

}  // namespace

std::string_view EventName(LogEventKind kind) {
  static constexpr std::array<std::string_view, 17> kNames{
      "processing",  "folder",  "unknown",   "not_price_file", "no_valid_format",
      "layout",      "writing", "written",   "shifted_record", "group_unknown",
      "record",      "tail",    "converted", "problem",        "job_done",
      "no_line_end", "other"};
  return kNames[static_cast<std::size_t>(kind)];
}

bool ReportsTrouble(LogEventKind kind) {
  switch (kind) {
    case LogEventKind::Folder:
    case LogEventKind::Unknown:
    case LogEventKind::NotPriceFile:
    case LogEventKind::NoValidFormat:
    case LogEventKind::ShiftedRecord:
    case LogEventKind::GroupUnknown:
    case LogEventKind::RecordText:
    case LogEventKind::Tail:
    case LogEventKind::Problem:
    case LogEventKind::NoLineEnd:
    case LogEventKind::Other:
      return true;
    default:
      return false;
  }
}

LogEvent LogReader::Read(std::string_view line) {
  if (line == "Job done!") return Event(LogEventKind::JobDone, {});
  if (line == "Zeilenende muss CR, LF, LF/CR oder CR/LF sein") {
    return Event(LogEventKind::NoLineEnd, {});
  }
  if (next_ < paths_.size()) {
    const std::string& path = paths_[next_];
    if (line == Quoted(path) + " ist ein Verzeichnis") {
      ++next_;
      return Event(LogEventKind::Folder, path);
    }
    if (path.empty() && line == "Datei \"\" ist unbekannt") {
      ++next_;
      return Event(LogEventKind::Unknown, path);
    }
    if (line == "Datei " + Quoted(path) + " wird bearbeitet") {
      ++next_;
      input_ = path;
      return Event(LogEventKind::Processing, path);
    }
  }
  return ReadAboutInput(line);
}

LogEvent LogReader::ReadAboutInput(std::string_view line) const {
  const std::string quoted = Quoted(input_);
  std::string_view rest = line;
  if (rest.starts_with("Zeile: \"")) return Event(LogEventKind::RecordText, input_);
  if (TakePrefix(rest, "Wir haben ein Problem: ") && rest.ends_with("!")) {
    return Event(LogEventKind::Problem, input_);
  }
  if (line == quoted + " ist keine Preisdatei") return Event(LogEventKind::NotPriceFile, input_);
  if (line == "Datenzeilen von Datei " + quoted + " haben kein g\u00fcltiges Format!") {
    return Event(LogEventKind::NoValidFormat, input_);
  }
  for (const std::string_view layout : {"PD 2009", "PD 2012"}) {
    if (line == "Datei Format von " + quoted + " ist " + std::string(layout) + ".") {
      LogEvent event = Event(LogEventKind::Layout, input_);
      event.layout = layout;
      return event;
    }
  }
  if (line == "Datei " + quoted + " konvertiert.") return Event(LogEventKind::Converted, input_);
  if (line == "HWG von " + quoted + " konnte nicht bestimmt werden!") {
    return Event(LogEventKind::GroupUnknown, input_);
  }
  if (line == "1 Byte am Ende von Datei " + quoted + " ist kein vollst\u00e4ndiger Datensatz.") {
    LogEvent event = Event(LogEventKind::Tail, input_);
    event.bytes = 1;
    return event;
  }

  rest = line;
  if (TakePrefix(rest, "Schreibe Zeilen in Datei ") && TakeSuffix(rest, ".")) {
    LogEvent event = Event(LogEventKind::Writing, input_);
    event.target = rest;
    return event;
  }
  rest = line;
  if (TakePrefix(rest, "Datensatz ")) {
    const std::optional<std::int64_t> record = TakeNumber(rest);
    if (record && rest == " von Datei " + quoted + " endet nicht mit dem erkannten Zeilenende!") {
      LogEvent event = Event(LogEventKind::ShiftedRecord, input_);
      event.record = record;
      return event;
    }
  }
  rest = line;
  if (const std::optional<std::int64_t> number = TakeNumber(rest)) {
    if (rest == " Bytes am Ende von Datei " + quoted + " sind kein vollst\u00e4ndiger Datensatz.") {
      LogEvent event = Event(LogEventKind::Tail, input_);
      event.bytes = number;
      return event;
    }
    if (TakePrefix(rest, " Zeilen in Datei ") && TakeSuffix(rest, " geschrieben.")) {
      LogEvent event = Event(LogEventKind::Written, input_);
      event.target = rest;
      event.lines = number;
      return event;
    }
  }
  return Event(LogEventKind::Other, input_);
}

}  // namespace kalvoran
