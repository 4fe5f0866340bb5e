/*
 * Turns log entries and the run's final outcome into single lines of JSON. Log lines are put
 * together by hand, field by field, straight into the caller's buffer, while the summary is built
 * as a JSON object and serialized at the end. Both take their words for causes from the same
 * table, so a reason reads alike in either kind of line. The functions keep no state between
 * calls.
 */
#include "json_lines.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "json_string.h"
#include "log_events.h"

namespace kalvoran {
namespace {

// The field brings its own leading comma, so another field must already stand before it. The name
// goes out unescaped; only the text is escaped.
void AppendField(std::string& out, std::string_view name, std::string_view text) {
  out.append(",\"").append(name).append("\":");
  AppendJsonString(out, text);
}

void AppendField(std::string& out, std::string_view name, std::int64_t number) {
  char digits[24];
  // An int64 takes at most 20 characters with its sign, so 24 always suffice and the error code
  // need not be looked at.
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(",\"").append(name).append("\":").append(digits, end);
}

std::string Line(const nlohmann::ordered_json& object) {
  // -1 keeps the object on one line, true escapes everything outside ASCII, and the replace
  // handler puts U+FFFD for invalid UTF-8, where the default handler would throw.
  return object.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string_view OutcomeName(PathOutcome outcome) {
  switch (outcome) {
    case PathOutcome::ConvertedWhole:
      return "converted_whole";
    case PathOutcome::StoppedAtShiftedRecord:
      return "stopped_at_shifted_record";
    case PathOutcome::TailReported:
      return "tail_reported";
    case PathOutcome::RecordRejected:
      return "record_rejected";
    case PathOutcome::InputChanged:
      return "input_changed";
    case PathOutcome::ReplacedEarlierTarget:
      return "replaced_earlier_target";
    case PathOutcome::Folder:
      return "folder";
    case PathOutcome::EmptyName:
      return "empty_name";
    case PathOutcome::NotRegularFile:
      return "not_regular_file";
    case PathOutcome::NotPriceFile:
      return "not_price_file";
    case PathOutcome::NoValidFormat:
      return "no_valid_format";
    case PathOutcome::Failed:
      return "failed";
    case PathOutcome::NotOpened:
      return "not_opened";
    case PathOutcome::Stopped:
      return "stopped";
  }
  return "failed";
}

std::string_view CauseName(FailureCause cause) {
  switch (cause) {
    case FailureCause::Held:
      return "held";
    case FailureCause::Denied:
      return "read_only";
    case FailureCause::DiskFull:
      return "disk_full";
    case FailureCause::TooLarge:
      return "too_large";
    case FailureCause::Device:
      return "io_error";
    case FailureCause::Missing:
      return "missing";
    case FailureCause::Other:
      break;
  }
  return "other";
}

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::Finished:
      return "finished";
    case RunEnd::Failed:
      return "failed";
    case RunEnd::NotStarted:
      return "not_started";
    case RunEnd::Stopped:
      return "stopped";
  }
  return "failed";
}

}  // namespace

// AppendKeptJsonLogLine cuts finished lines at the opening of the message field and at the closing
// brace with its newline, then puts the lines field back itself. The spelling and order of the
// fields here must stay in step with it.
void AppendJsonLogLine(std::string& out, const LogEntry& entry) {
  out.append("{\"event\":\"").append(EventName(entry.event)).append("\"");
  AppendField(out, "message", entry.text);
  if (NamesInput(entry.event)) AppendField(out, "input", entry.input);
  if (!entry.target.empty()) AppendField(out, "target", entry.target);
  if (!entry.layout.empty()) AppendField(out, "layout", entry.layout);
  // The numbers are tested for presence, not value, so a count of 0 is still written.
  if (entry.lines) AppendField(out, "lines", *entry.lines);
  if (entry.record) AppendField(out, "record", *entry.record);
  if (entry.bytes) AppendField(out, "bytes", *entry.bytes);
  if (entry.records) AppendField(out, "records", *entry.records);
  if (!entry.column.empty()) AppendField(out, "column", entry.column);
  if (entry.cause) {
    out.append(",\"reason\":\"").append(CauseName(*entry.cause)).append("\"");
  }
  out += "}\n";
}

std::string JsonSummaryLine(const RunOutcome& outcome, std::span<const std::string> paths,
                            int exitStatus, std::string_view failure) {
  // Indexed by the numeric value of PathOutcomeKind, so each kind counted here must have a value
  // below 4.
  std::array<std::int64_t, 4> perKind{};
  std::int64_t stopped = 0;
  std::int64_t separatorInField = 0;
  std::int64_t records = 0;
  nlohmann::ordered_json treated = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < outcome.paths.size(); ++i) {
    const PathResult& path = outcome.paths[i];
    // A stopped path is kept out of the kinds, so stopping a run does not raise the count of
    // failures.
    if (path.outcome == PathOutcome::Stopped) {
      ++stopped;
    } else {
      ++perKind[static_cast<std::size_t>(KindOf(path.outcome))];
    }
    // Records count whatever the path's outcome, so the total includes those of paths that failed
    // or were stopped.
    records += path.records;
    if (path.separatorInField) ++separatorInField;
    // Results and paths are matched by position alone. Braced pairs that each begin with a string
    // become an object, not an array.
    nlohmann::ordered_json entry = {{"input", i < paths.size() ? paths[i] : std::string()},
                                    {"outcome", OutcomeName(path.outcome)},
                                    {"records", path.records}};
    // The path that ended the run carries why, for a job that mails it on.
    const bool endedRun =
        KindOf(path.outcome) == PathOutcomeKind::RunEnded && path.outcome != PathOutcome::Stopped;
    if (endedRun && outcome.failure) {
      entry["reason"] = CauseName(outcome.failure->cause);
      entry["file"] = outcome.failure->file;
      entry["message"] = outcome.failure->line;
    }
    treated.push_back(std::move(entry));
  }
  // Paths without a result follow in their given order: with 5 paths and 3 results, indexes 3 and
  // 4 are listed as not_treated.
  for (std::size_t i = outcome.paths.size(); i < paths.size(); ++i) {
    treated.push_back({{"input", paths[i]}, {"outcome", "not_treated"}, {"records", 0}});
  }
  // An ordered_json keeps keys as inserted, so the order of these assignments is the order in the
  // output.
  nlohmann::ordered_json object;
  object["event"] = "summary";
  object["run"] = RunEndName(outcome.end);
  object["exit_status"] = exitStatus;
  // not_treated is an unsigned difference and relies on there being no more results than paths.
  object["counts"] = {
      {"converted_whole", perKind[static_cast<std::size_t>(PathOutcomeKind::Whole)]},
      {"converted_in_part", perKind[static_cast<std::size_t>(PathOutcomeKind::InPart)]},
      {"not_converted", perKind[static_cast<std::size_t>(PathOutcomeKind::NotConverted)]},
      {"failed", perKind[static_cast<std::size_t>(PathOutcomeKind::RunEnded)]},
      {"stopped", stopped},
      {"not_treated", paths.size() - outcome.paths.size()},
      {"separator_in_field", separatorInField}};
  object["records"] = records;
  object["paths"] = std::move(treated);
  // The report of a thrown failure takes precedence over the line the outcome holds; with neither,
  // the key is left out.
  if (!failure.empty()) {
    object["failure"] = failure;
  } else if (outcome.failure) {
    object["failure"] = outcome.failure->line;
  }
  return Line(object);
}

}  // namespace kalvoran
