#include "log_events.h"

#include <array>

namespace kalvoran {

std::string_view EventName(LogEvent event) {
  static constexpr std::array<std::string_view, 16> kNames{
      "processing", "folder",  "unknown",        "not_price_file", "no_valid_format", "layout",
      "writing",    "written", "shifted_record", "group_unknown",  "record",          "tail",
      "converted",  "problem", "job_done",       "no_line_end"};
  return kNames[static_cast<std::size_t>(event)];
}

bool ReportsTrouble(LogEvent event) {
  switch (event) {
    case LogEvent::Folder:
    case LogEvent::Unknown:
    case LogEvent::NotPriceFile:
    case LogEvent::NoValidFormat:
    case LogEvent::ShiftedRecord:
    case LogEvent::GroupUnknown:
    case LogEvent::RecordText:
    case LogEvent::Tail:
    case LogEvent::Problem:
    case LogEvent::NoLineEnd:
      return true;
    default:
      return false;
  }
}

bool NamesInput(LogEvent event) {
  return event != LogEvent::JobDone && event != LogEvent::NoLineEnd;
}

}  // namespace kalvoran
