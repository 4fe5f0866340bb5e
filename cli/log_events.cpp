/*
 * Three stateless lookups on a log event: its name for JSON Lines, whether it reports trouble, and
 * whether it concerns one input path. Each answers from the event alone, so they can be called in
 * any order. They treat an event that is not listed differently, so a new one has to be considered
 * in all three.
 */
#include "log_events.h"

namespace kalvoran {

// A switch, so that the compiler names every event left without a name; a
// name once given is what scripts match on and stays.
std::string_view EventName(LogEvent event) {
  switch (event) {
    case LogEvent::Processing:
      return "processing";
    case LogEvent::Folder:
      return "folder";
    case LogEvent::Unknown:
      return "unknown";
    case LogEvent::NotPriceFile:
      return "not_price_file";
    case LogEvent::NoValidFormat:
      return "no_valid_format";
    case LogEvent::Layout:
      return "layout";
    case LogEvent::Writing:
      return "writing";
    case LogEvent::Written:
      return "written";
    case LogEvent::ShiftedRecord:
      return "shifted_record";
    case LogEvent::GroupUnknown:
      return "group_unknown";
    case LogEvent::RecordText:
      return "record";
    case LogEvent::Tail:
      return "tail";
    case LogEvent::Converted:
      return "converted";
    case LogEvent::Problem:
      return "problem";
    case LogEvent::JobDone:
      return "job_done";
    case LogEvent::NoLineEnd:
      return "no_line_end";
    case LogEvent::InputChanged:
      return "input_changed";
    case LogEvent::TargetReplaced:
      return "target_replaced";
    case LogEvent::TargetKept:
      return "target_kept";
    case LogEvent::StagingRemoved:
      return "staging_removed";
    case LogEvent::Stopped:
      return "stopped";
    case LogEvent::RunStopped:
      return "run_stopped";
    case LogEvent::SeparatorInField:
      return "separator_in_field";
    case LogEvent::NextSheet:
      return "next_sheet";
    case LogEvent::NotTreated:
      return "not_treated";
    case LogEvent::FolderCreated:
      return "folder_created";
  }
  // Reached only by a value that no case covers; it still gets a name, where running off the end
  // would be undefined behaviour.
  return "problem";
}

bool ReportsTrouble(LogEvent event) {
  // The default also takes in an event added later, which counts as no trouble until it is listed
  // here.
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
    case LogEvent::InputChanged:
    case LogEvent::TargetReplaced:
    case LogEvent::TargetKept:
    case LogEvent::Stopped:
    case LogEvent::RunStopped:
    case LogEvent::SeparatorInField:
    case LogEvent::NotTreated:
      return true;
    default:
      return false;
  }
}

bool NamesInput(LogEvent event) {
  // Works by exclusion, so an event added later counts as naming an input. This is independent of
  // ReportsTrouble: NoLineEnd and RunStopped report trouble but concern the run as a whole.
  return event != LogEvent::JobDone && event != LogEvent::NoLineEnd &&
         event != LogEvent::RunStopped && event != LogEvent::FolderCreated;
}

}  // namespace kalvoran
