#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_run.h"
#include "line_ends.h"

namespace kalvoran::testing {

// What a front end sees of a run, recorded: the observer's log, ticks and
// progress, and the target folder. The settings start at the menu's
// defaults; onTick lets a test act "during" a run.
class RecordingHost final : public RunObserver, public TargetFolder {
 public:
  // What a log entry says besides its text, copied.
  struct Entry {
    LogEvent event = LogEvent::Processing;
    std::string input;
    std::string target;
    std::string layout;
    std::optional<std::int64_t> lines;
    std::optional<std::int64_t> record;
    std::optional<std::int64_t> bytes;
    std::optional<std::int64_t> records;
    std::string column;

    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& entry, std::ostream* out) {
      const auto number = [](const std::optional<std::int64_t>& value) {
        return value ? std::to_string(*value) : std::string("-");
      };
      *out << "{" << static_cast<int>(entry.event) << " input=" << entry.input
           << " target=" << entry.target << " layout=" << entry.layout
           << " lines=" << number(entry.lines) << " record=" << number(entry.record)
           << " bytes=" << number(entry.bytes) << " records=" << number(entry.records)
           << " column=" << entry.column << "}";
    }
  };

  TZielformat format{".csv", CRLF};
  std::string zielVerzeichnis;
  // What the run last set the folder to, which the window shows.
  std::string lastSet = "...";
  int ticks = 0;
  std::vector<std::string> log;
  std::vector<Entry> entries;
  // Whether the run's progress was watched at the moment of each log line.
  std::vector<bool> watchedAtLog;
  std::function<void(RecordingHost&)> onTick;
  // Set, for instance by onTick, to stop the run.
  bool stopRequested = false;
  // The progress between the run's start and its end, else nullptr.
  const RunProgress* progress = nullptr;
  int watchStarts = 0;

  void Log(const LogEntry& entry) override {
    Entry& copy = entries.emplace_back();
    copy.event = entry.event;
    copy.input = entry.input;
    copy.target = entry.target;
    copy.layout = entry.layout;
    copy.lines = entry.lines;
    copy.record = entry.record;
    copy.bytes = entry.bytes;
    copy.records = entry.records;
    copy.column = entry.column;
    log.emplace_back(entry.text);
    watchedAtLog.push_back(progress != nullptr);
  }
  bool Tick() override {
    ++ticks;
    if (onTick) onTick(*this);
    return stopRequested;
  }
  void WatchProgress(const RunProgress* watched) override {
    progress = watched;
    if (watched) ++watchStarts;
  }
  const std::string& ZielVerzeichnis() const override { return zielVerzeichnis; }
  void SetZielVerzeichnis(const std::string& directory) override {
    zielVerzeichnis = directory;
    lastSet = directory;
  }

  // The menu's "Dateityp": ".csv", ".txt" or ".xlsx".
  void SetSuffix(std::string_view suffix) {
    format.DateiSuffix = suffix == ".csv" ? ".csv" : suffix == ".xlsx" ? ".xlsx" : ".txt";
  }
};

// The run over the paths with the host's settings, folder and observer.
inline RunOutcome RunOn(RecordingHost& host, std::span<const std::string> paths,
                        FileSystem& fileSystem = NativeFileSystem()) {
  return ConvertPaths(host.format, host, paths, host, fileSystem);
}

}  // namespace kalvoran::testing
