#include "json_kept_lines.h"

#include <charconv>
#include <string_view>

#include "json_lines.h"

namespace kalvoran {
namespace {

constexpr std::string_view kMessage = ",\"message\":\"";
constexpr std::string_view kLines = ",\"lines\":";
constexpr std::string_view kEnd = "}\n";

// A counted line's form in three pieces: up to its message, the message
// after the count up to the count field, and the end; the count goes in
// after the first and after the second. False for a line whose form has
// other fields after the count, or whose text does not begin with it.
bool KeepCounted(HostLineMemo& memo, const LogEntry& entry, std::string_view digits) {
  if (entry.record || entry.bytes || !entry.text.starts_with(digits)) return false;
  LogEntry rest = entry;
  rest.text = entry.text.substr(digits.size());
  rest.lines.reset();
  memo.text.clear();
  AppendJsonLogLine(memo.text, rest);
  const auto message = memo.text.find(kMessage);
  if (message == std::string::npos || !std::string_view(memo.text).ends_with(kEnd)) return false;
  memo.firstMark = message + kMessage.size();
  memo.text.resize(memo.text.size() - kEnd.size());
  memo.text.append(kLines);
  memo.secondMark = memo.text.size();
  memo.text.append(kEnd);
  return true;
}

}  // namespace

void AppendKeptJsonLogLine(std::string& out, const LogEntry& entry, const void* owner) {
  HostLineMemo* const memo = entry.memo;
  if (memo == nullptr) return AppendJsonLogLine(out, entry);
  if (!entry.lines) {
    if (memo->owner != owner) {
      memo->text.clear();
      AppendJsonLogLine(memo->text, entry);
      memo->owner = owner;
    }
    out.append(memo->text);
    return;
  }
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, *entry.lines).ptr;
  const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  if (memo->owner != owner) {
    memo->owner = nullptr;
    if (!KeepCounted(*memo, entry, digits)) return AppendJsonLogLine(out, entry);
    memo->owner = owner;
  } else if (!entry.text.starts_with(digits)) {
    return AppendJsonLogLine(out, entry);
  }
  const std::string_view kept(memo->text);
  out.append(kept.substr(0, memo->firstMark))
      .append(digits)
      .append(kept.substr(memo->firstMark, memo->secondMark - memo->firstMark))
      .append(digits)
      .append(kept.substr(memo->secondMark));
}

}  // namespace kalvoran
