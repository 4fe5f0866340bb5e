#include "console_host.h"

#include <cerrno>

#include "control_characters.h"
#include "json_kept_lines.h"
#include "log_events.h"
#include "stop_request.h"

namespace kalvoran {

ConsoleHost::ConsoleHost(const RunRequest& request, std::FILE* out, std::FILE* status)
    : zielVerzeichnis_(request.zielVerzeichnis), style_(request.logStyle), out_(out) {
  batch_.reserve(kBatchBytes);
  if (status != nullptr) statusLine_.emplace(status);
}

void ConsoleHost::Log(const LogEntry& entry) {
  switch (style_) {
    case LogStyle::Quiet:
      if (!ReportsTrouble(entry.event)) return;
      [[fallthrough]];
    case LogStyle::Text:
      if (entry.printableAscii) {
        batch_.append(entry.text);
      } else {
        AppendEscaped(batch_, entry.text);
      }
      batch_ += '\n';
      break;
    case LogStyle::Json:
      AppendKeptJsonLogLine(batch_, entry, this);
      break;
  }
  // With a status line a new file shows at once, with its line.
  const bool fileBegins = statusLine_ && entry.event == LogEvent::Processing;
  if (batch_.size() >= kBatchBytes || entry.event == LogEvent::Problem || fileBegins ||
      LatencyPassed(entry.event)) {
    Flush();
  }
}

void ConsoleHost::WatchProgress(const RunProgress* progress) {
  // The pointer is kept, not the progress itself, so the object must live until the next call
  // replaces it.
  progress_ = progress;
  if (progress_ == nullptr && statusLine_) statusLine_->Clear();
}

void ConsoleHost::WhileRecordsRun() {
  const ClockThrottle::Clock::time_point now = ClockThrottle::Clock::now();
  if (written_.Due(now)) Flush();
  if (statusLine_ && progress_ != nullptr && statusShown_.Due(now)) ShowProgress(now);
}

void ConsoleHost::ShowProgress(ClockThrottle::Clock::time_point now) {
  if (statusLine_ && progress_ != nullptr && progress_->file > 0) {
    statusLine_->Show(*progress_, now);
    statusShown_.Happened(now);
  }
}

bool ConsoleHost::StopRequested() const { return StopRequestStatus() != 0; }

bool ConsoleHost::LatencyPassed(LogEvent event) {
  if (event == LogEvent::Writing || event == LogEvent::Written) {
    if (!written_.ShouldReadClock()) return false;
  } else {
    written_.CountCallsAnew();
  }
  return written_.Due(ClockThrottle::Clock::now());
}

void ConsoleHost::Write(std::string_view text) {
  batch_.append(text);
  Flush();
}

// A full disk or a closed pipe does not stop the conversion, whose files
// are the real work; it only decides the exit status.
// The status line makes way for the log lines and comes back under them.
void ConsoleHost::Flush() {
  const ClockThrottle::Clock::time_point now = ClockThrottle::Clock::now();
  written_.Happened(now);
  if (batch_.empty()) return;
  const bool statusShown = statusLine_ && statusLine_->Shown();
  if (statusShown) statusLine_->Clear();
  if (outputError_ == 0) {
    errno = 0;
    if (std::fwrite(batch_.data(), 1, batch_.size(), out_) != batch_.size() ||
        std::fflush(out_) != 0) {
      outputError_ = errno != 0 ? errno : EIO;
    }
  }
  batch_.clear();
  if (statusLine_) ShowProgress(now);
}

}  // namespace kalvoran
