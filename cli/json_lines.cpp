#include "json_lines.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "log_events.h"
#include "utf8.h"

namespace kalvoran {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

// How many bytes one U+FFFD stands for at the start of text that holds no
// whole UTF-8 sequence: a lead byte with the continuation bytes that fit it
// (the maximal subpart, as the summary's library counts it).
std::size_t IllFormedLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t needed = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  std::size_t length = 1;
  while (length <= needed && length < text.size() && byte(length) >= low && byte(length) <= high) {
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// A JSON string as the summary's library writes it with ASCII output.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  while (!utf8.empty()) {
    std::size_t plain = 0;
    while (plain < utf8.size() && utf8[plain] >= 0x20 && utf8[plain] < 0x7F && utf8[plain] != '"' &&
           utf8[plain] != '\\') {
      ++plain;
    }
    out.append(utf8.data(), plain);
    utf8.remove_prefix(plain);
    if (utf8.empty()) break;

    std::uint32_t codePoint = 0;
    std::size_t length = DecodeUtf8Sequence(utf8, codePoint);
    if (length == 0) {
      codePoint = 0xFFFD;
      length = IllFormedLength(utf8);
    }
    utf8.remove_prefix(length);
    switch (codePoint) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      AppendUnicodeEscape(out, 0xD800 + (codePoint >> 10));
      AppendUnicodeEscape(out, 0xDC00 + (codePoint & 0x3FF));
    } else {
      AppendUnicodeEscape(out, codePoint);
    }
  }
  out += '"';
}

void AppendField(std::string& out, std::string_view name, std::string_view text) {
  out.append(",\"").append(name).append("\":");
  AppendJsonString(out, text);
}

void AppendField(std::string& out, std::string_view name, std::int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(",\"").append(name).append("\":").append(digits, end);
}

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

void AppendJsonLogLine(std::string& out, const LogEntry& entry) {
  out.append("{\"event\":\"").append(EventName(entry.event)).append("\"");
  AppendField(out, "message", entry.text);
  if (NamesInput(entry.event)) AppendField(out, "input", entry.input);
  if (!entry.target.empty()) AppendField(out, "target", entry.target);
  if (!entry.layout.empty()) AppendField(out, "layout", entry.layout);
  if (entry.lines) AppendField(out, "lines", *entry.lines);
  if (entry.record) AppendField(out, "record", *entry.record);
  if (entry.bytes) AppendField(out, "bytes", *entry.bytes);
  out += "}\n";
}

std::string JsonSummaryLine(const RunOutcome& outcome, std::span<const std::string> paths,
                            int exitStatus, std::string_view failure) {
  std::array<std::int64_t, 4> perKind{};
  std::int64_t stopped = 0;
  std::int64_t records = 0;
  nlohmann::ordered_json treated = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < outcome.paths.size(); ++i) {
    const PathResult& path = outcome.paths[i];
    if (path.outcome == PathOutcome::Stopped) {
      ++stopped;
    } else {
      ++perKind[static_cast<std::size_t>(KindOf(path.outcome))];
    }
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
      {"stopped", stopped},
      {"not_treated", paths.size() - outcome.paths.size()}};
  object["records"] = records;
  object["paths"] = std::move(treated);
  if (!failure.empty()) object["failure"] = failure;
  return Line(object);
}

}  // namespace kalvoran
