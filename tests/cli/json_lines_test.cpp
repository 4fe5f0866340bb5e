// The names in the JSON Lines are what scripts match on: every event of a
// log line, every outcome of a path and every end of a run, as written.
#include "json_lines.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace kalvoran {
namespace {

// A row's position must equal its event's enum value, so an event put in the middle of LogEvent
// needs its row at the same place here, or the rows after it fail.
TEST(JsonLines, EveryEventHasItsName) {
  // In the order of LogEvent, so a gap shows.
  const std::vector<std::pair<LogEvent, std::string>> names{
      {LogEvent::Processing, "processing"},
      {LogEvent::Folder, "folder"},
      {LogEvent::Unknown, "unknown"},
      {LogEvent::NotPriceFile, "not_price_file"},
      {LogEvent::NoValidFormat, "no_valid_format"},
      {LogEvent::Layout, "layout"},
      {LogEvent::Writing, "writing"},
      {LogEvent::Written, "written"},
      {LogEvent::ShiftedRecord, "shifted_record"},
      {LogEvent::GroupUnknown, "group_unknown"},
      {LogEvent::RecordText, "record"},
      {LogEvent::Tail, "tail"},
      {LogEvent::Converted, "converted"},
      {LogEvent::Problem, "problem"},
      {LogEvent::JobDone, "job_done"},
      {LogEvent::NoLineEnd, "no_line_end"},
      {LogEvent::InputChanged, "input_changed"},
      {LogEvent::TargetReplaced, "target_replaced"},
      {LogEvent::Stopped, "stopped"},
      {LogEvent::RunStopped, "run_stopped"},
      {LogEvent::NotTreated, "not_treated"},
      {LogEvent::FolderCreated, "folder_created"},
      {LogEvent::SeparatorInField, "separator_in_field"},
      {LogEvent::TargetKept, "target_kept"},
      {LogEvent::StagingRemoved, "staging_removed"},
  };
  // Collects the names met so far, so that two events sharing one name fail even when each line
  // matches its own row.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& [event, name] = names[i];
    SCOPED_TRACE(name);
    // Written, for example, stands in row 7 and must have the value 7.
    EXPECT_EQ(static_cast<std::size_t>(event), i);
    std::string line;
    AppendJsonLogLine(line, LogEntry(event, "Text"));
    // Only the start is compared, as more members may follow the message. The quote closing the
    // name matters: without it "folder" would also match a line that says "folder_created".
    EXPECT_TRUE(line.starts_with("{\"event\":\"" + name + "\",\"message\":\"Text\"")) << line;
    EXPECT_TRUE(seen.insert(name).second);
  }
}

// Each outcome goes through a summary of its own with a single path, so whatever is counted there
// comes from that outcome alone.
TEST(JsonLines, EveryOutcomeAndRunEndHasItsName) {
  // With the count of the summary each one adds to.
  struct Outcome {
    PathOutcome outcome;
    std::string name;
    // The key under "counts" in the summary; several outcomes share one, as tail_reported and
    // input_changed both add to converted_in_part.
    std::string counted;
  };
  const std::vector<Outcome> outcomes{
      {PathOutcome::ConvertedWhole, "converted_whole", "converted_whole"},
      {PathOutcome::StoppedAtShiftedRecord, "stopped_at_shifted_record", "converted_in_part"},
      {PathOutcome::TailReported, "tail_reported", "converted_in_part"},
      {PathOutcome::RecordRejected, "record_rejected", "converted_in_part"},
      {PathOutcome::InputChanged, "input_changed", "converted_in_part"},
      {PathOutcome::ReplacedEarlierTarget, "replaced_earlier_target", "converted_in_part"},
      {PathOutcome::TargetIsLaterInput, "target_is_later_input", "converted_in_part"},
      {PathOutcome::Folder, "folder", "not_converted"},
      {PathOutcome::EmptyName, "empty_name", "not_converted"},
      {PathOutcome::NotRegularFile, "not_regular_file", "not_converted"},
      {PathOutcome::NotPriceFile, "not_price_file", "not_converted"},
      {PathOutcome::NoValidFormat, "no_valid_format", "not_converted"},
      {PathOutcome::Failed, "failed", "failed"},
      {PathOutcome::NotOpened, "not_opened", "failed"},
      {PathOutcome::Stopped, "stopped", "stopped"},
  };
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& row = outcomes[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<std::size_t>(row.outcome), i);
    const std::string path = "A.DAT";
    // The line is parsed, so neither spacing nor the order of members matters here. The 7 records
    // differ from the one path and from the 3, so a mixed-up number would show.
    const nlohmann::json summary = nlohmann::json::parse(
        JsonSummaryLine({RunEnd::Finished, {{row.outcome, 7}}}, {&path, 1}, 3, {}));
    // The whole array is compared: exactly one entry, with these three members and no others.
    EXPECT_EQ(summary.at("paths"),
              (nlohmann::json{{{"input", path}, {"outcome", row.name}, {"records", 7}}}));
    // Counts are of paths, not records: for tail_reported, converted_in_part must be 1 despite the
    // 7 records, and every other count 0.
    for (const auto& [count, value] : summary.at("counts").items()) {
      EXPECT_EQ(value, count == row.counted ? 1 : 0) << count;
    }
  }

  const std::vector<std::pair<RunEnd, std::string>> ends{
      {RunEnd::Finished, "finished"},
      {RunEnd::Failed, "failed"},
      {RunEnd::NotStarted, "not_started"},
      {RunEnd::Stopped, "stopped"},
  };
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(ends[i].first), i) << ends[i].second;
    // A run without paths still names its end. The text is compared unparsed, which also fixes the
    // order: event first, then run, then at least one more member after the comma.
    const std::string line = JsonSummaryLine({ends[i].first, {}}, {}, 1, {});
    EXPECT_TRUE(line.starts_with("{\"event\":\"summary\",\"run\":\"" + ends[i].second + "\","))
        << line;
  }
}

}  // namespace
}  // namespace kalvoran
