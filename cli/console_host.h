#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clock_throttle.h"
#include "command_line.h"
#include "progress_line.h"
#include "run_observer.h"
#include "target_folder.h"

namespace kalvoran {

// The run's observer and target folder for a terminal or a pipe. Log lines
// are written in
// batches: when a batch is full, when about 100 ms have passed since the
// last write (checked as a line comes, every few lines in the flood of
// lines about target files, and every few thousand ticks while a long file
// runs), after a line that reports a failure, and on Flush(). A batch always
// ends with a whole line. The run stops when the console asks.
class ConsoleHost final : public RunObserver, public TargetFolder {
 public:
  // status: where a status line shows how far the run is; nullptr for none.
  ConsoleHost(const RunRequest& request, std::FILE* out = stdout, std::FILE* status = nullptr);
  ~ConsoleHost() override { Flush(); }
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  const std::string& ZielVerzeichnis() const override { return zielVerzeichnis_; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis_ = directory; }
  void Log(const LogEntry& entry) override;
  // Nearly every tick follows a record, so the clock is read only every so
  // many of them.
  bool Tick() override {
    if (statusShown_.ShouldReadClock()) WhileRecordsRun();
    return StopRequested();
  }
  WayOutWords WayOutWording() const override {
    return {"starten Sie kalvoran-run erneut", "w\u00e4hlen Sie mit --target einen anderen Ordner"};
  }
  void WatchProgress(const RunProgress* progress) override;

  // Writes what is waiting; also before a failure is reported elsewhere.
  void Flush();
  // For what comes after the log, such as the JSON summary.
  void Write(std::string_view text);

  // 0 while every line reached the output, else the first error.
  int OutputError() const { return outputError_; }

 private:
  static constexpr std::size_t kBatchBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kLatency{100};
  // Split mode writes two lines per record; reading the clock for each of
  // them costs more than the rest of the line.
  static constexpr int kRecordLinesPerClockRead = 32;
  // A few thousand records pass in a millisecond.
  static constexpr int kRecordsPerClockRead = 4096;

  // A few times a second the status line is redrawn.
  static constexpr std::chrono::milliseconds kStatusInterval{250};

  bool StopRequested() const;
  bool LatencyPassed(LogEvent event);
  void WhileRecordsRun();
  void ShowProgress(ClockThrottle::Clock::time_point now);

  std::string zielVerzeichnis_;
  LogStyle style_;
  std::FILE* out_;
  std::string batch_;
  // Since the last write of the log, asked as lines come.
  ClockThrottle written_{kLatency, kRecordLinesPerClockRead, ClockThrottle::Clock::now()};
  // While records run the clock is read every so many records, for the
  // status line and for the log's latency.
  ClockThrottle statusShown_{kStatusInterval, kRecordsPerClockRead};
  int outputError_ = 0;
  std::optional<ProgressLine> statusLine_;
  const RunProgress* progress_ = nullptr;
};

}  // namespace kalvoran
