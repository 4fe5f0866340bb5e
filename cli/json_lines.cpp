#include "json_lines.h"

#include <array>
#include <nlohmann/json.hpp>

namespace kalvoran {
namespace {

std::string Line(const nlohmann::ordered_json& object) {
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
  }
  return "failed";
}

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::Finished:
      return "finished";
    case RunEnd::Failed:
      return "failed";
    case RunEnd::NotStarted:
      return "not_started";
  }
  return "failed";
}

}  // namespace

std::string JsonLogLine(std::string_view message, const LogEvent& event) {
  nlohmann::ordered_json object;
  object["event"] = EventName(event.kind);
  object["message"] = message;
  if (!event.input.empty() || event.kind == LogEventKind::Unknown) object["input"] = event.input;
  if (!event.target.empty()) object["target"] = event.target;
  if (!event.layout.empty()) object["layout"] = event.layout;
  if (event.lines) object["lines"] = *event.lines;
  if (event.record) object["record"] = *event.record;
  if (event.bytes) object["bytes"] = *event.bytes;
  return Line(object);
}

std::string JsonSummaryLine(const RunOutcome& outcome, std::span<const std::string> paths,
                            int exitStatus, std::string_view failure) {
  std::array<std::int64_t, 4> perKind{};
  std::int64_t records = 0;
  nlohmann::ordered_json treated = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < outcome.paths.size(); ++i) {
    const PathResult& path = outcome.paths[i];
    ++perKind[static_cast<std::size_t>(KindOf(path.outcome))];
    records += path.records;
    treated.push_back({{"input", i < paths.size() ? paths[i] : std::string()},
                       {"outcome", OutcomeName(path.outcome)},
                       {"records", path.records}});
  }
  nlohmann::ordered_json object;
  object["event"] = "summary";
  object["run"] = RunEndName(outcome.end);
  object["exit_status"] = exitStatus;
  object["counts"] = {
      {"converted_whole", perKind[static_cast<std::size_t>(PathOutcomeKind::Whole)]},
      {"converted_in_part", perKind[static_cast<std::size_t>(PathOutcomeKind::InPart)]},
      {"not_converted", perKind[static_cast<std::size_t>(PathOutcomeKind::NotConverted)]},
      {"failed", perKind[static_cast<std::size_t>(PathOutcomeKind::RunEnded)]},
      {"not_treated", paths.size() - outcome.paths.size()}};
  object["records"] = records;
  object["paths"] = std::move(treated);
  if (!failure.empty()) object["failure"] = failure;
  return Line(object);
}

}  // namespace kalvoran
