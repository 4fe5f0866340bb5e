#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_host.h"

namespace kalvoran::testing {

// A host that records what a run does to the window. The check marks start
// at the menu's defaults; onProcessMessages lets a test act "during" a run.
class RecordingHost final : public ConversionHost {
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

  std::map<SettingEntry, bool> checked{{SettingEntry::mi_CSV, true}, {SettingEntry::mi_CRLF, true}};
  std::string zielVerzeichnis;
  std::string caption = "...";
  bool dropTargetEnabled = true;
  bool busyIndicatorVisible = false;
  int processCalls = 0;
  std::vector<std::string> log;
  std::vector<Entry> entries;
  // What the window showed at the moment of each log line.
  std::vector<bool> enabledAtLog;
  std::function<void(RecordingHost&)> onProcessMessages;
  // Set, for instance by onProcessMessages, to stop the run.
  bool stopRequested = false;

  bool IsChecked(SettingEntry entry) const override {
    const auto found = checked.find(entry);
    return found != checked.end() && found->second;
  }
  const std::string& ZielVerzeichnis() const override { return zielVerzeichnis; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis = directory; }
  void SetZielVerzeichnisCaption(const std::string& text) override { caption = text; }
  void SetDropTargetEnabled(bool enabled) override { dropTargetEnabled = enabled; }
  void SetBusyIndicatorVisible(bool visible) override { busyIndicatorVisible = visible; }
  // The text goes on to AppendLog as it does for the window.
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
    ConversionHost::Log(entry);
  }
  void AppendLog(std::string_view line) override {
    log.emplace_back(line);
    enabledAtLog.push_back(dropTargetEnabled);
  }
  void ProcessPendingMessages() override {
    ++processCalls;
    if (onProcessMessages) onProcessMessages(*this);
  }

  bool StopRequested() const override { return stopRequested; }
  void WatchProgress(const RunProgress* watched) override { progress = watched; }
  const RunProgress* progress = nullptr;

  void Check(SettingEntry entry, bool on) { checked[entry] = on; }
  void SelectLineEnd(SettingEntry entry) {
    for (auto lineEnd :
         {SettingEntry::mi_CRLF, SettingEntry::mi_LF, SettingEntry::mi_CR, SettingEntry::mi_LFCR}) {
      checked[lineEnd] = lineEnd == entry;
    }
  }
};

}  // namespace kalvoran::testing
