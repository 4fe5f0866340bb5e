#include "console_host.h"

#include <cerrno>

#include "control_characters.h"
#include "json_lines.h"
#include "log_events.h"
#include "platform/stop_request.h"

namespace kalvoran {

ConsoleHost::ConsoleHost(const RunRequest& request, std::FILE* out)
    : checked_(request.checked),
      zielVerzeichnis_(request.zielVerzeichnis),
      style_(request.logStyle),
      out_(out) {
  batch_.reserve(kBatchBytes);
}

bool ConsoleHost::IsChecked(SettingEntry entry) const {
  const auto found = checked_.find(entry);
  return found != checked_.end() && found->second;
}

void ConsoleHost::Log(const LogEntry& entry) {
  switch (style_) {
    case LogStyle::Text:
      AppendEscaped(batch_, entry.text);
      batch_ += '\n';
      break;
    case LogStyle::Quiet:
      if (!ReportsTrouble(entry.event)) return;
      AppendEscaped(batch_, entry.text);
      batch_ += '\n';
      break;
    case LogStyle::Json:
      AppendJsonLogLine(batch_, entry);
      break;
  }
  if (batch_.size() >= kBatchBytes || entry.event == LogEvent::Problem ||
      LatencyPassed(entry.event)) {
    Flush();
  }
}

bool ConsoleHost::StopRequested() const { return StopRequestStatus() != 0; }

bool ConsoleHost::LatencyPassed(LogEvent event) {
  if (event == LogEvent::Writing || event == LogEvent::Written) {
    if (++recordLinesSinceClockRead_ < kRecordLinesPerClockRead) return false;
  }
  recordLinesSinceClockRead_ = 0;
  return std::chrono::steady_clock::now() - lastFlush_ >= kLatency;
}

void ConsoleHost::Write(std::string_view text) {
  batch_.append(text);
  Flush();
}

// A full disk or a closed pipe does not stop the conversion, whose files
// are the real work; it only decides the exit status.
void ConsoleHost::Flush() {
  lastFlush_ = std::chrono::steady_clock::now();
  if (batch_.empty()) return;
  if (outputError_ == 0) {
    errno = 0;
    if (std::fwrite(batch_.data(), 1, batch_.size(), out_) != batch_.size() ||
        std::fflush(out_) != 0) {
      outputError_ = errno != 0 ? errno : EIO;
    }
  }
  batch_.clear();
}

}  // namespace kalvoran
