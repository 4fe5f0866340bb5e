/*
 * Gives a conversion run its settings and target directory from public fields, and stores the
 * run's calls in other fields for the test to compare afterwards. A test can also step into the
 * middle of a run through a callback.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_host.h"

namespace kalvoran::testing {

// A window stand-in that records what the run does to it.
class TestHost final : public ConversionHost {
 public:
  std::map<SettingEntry, bool> checked{{SettingEntry::mi_CSV, true}, {SettingEntry::mi_CRLF, true}};
  std::string zielVerzeichnis;
  std::vector<std::string> log;
  bool dropTargetEnabled = true;
  bool busyIndicatorVisible = false;
  int pendingMessageCalls = 0;
  // Runs inside the message processing, as window events do during a run.
  std::function<void()> onPendingMessages;

  // An entry missing from the map counts as unchecked.
  bool IsChecked(SettingEntry entry) const override {
    const auto found = checked.find(entry);
    return found != checked.end() && found->second;
  }
  std::string ZielVerzeichnis() const override { return zielVerzeichnis; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis = directory; }
  void SetZielverzeichnisCaption(const std::string&) override {}
  void SetDropTargetEnabled(bool enabled) override { dropTargetEnabled = enabled; }
  void SetBusyIndicatorVisible(bool visible) override { busyIndicatorVisible = visible; }
  void AppendLog(std::string_view line) override { log.emplace_back(line); }
  void ProcessPendingMessages() override {
    ++pendingMessageCalls;
    // Calling an empty std::function would throw. The counter is raised first, so the callback
    // already sees the number of the current call.
    if (onPendingMessages) onPendingMessages();
  }
};

}  // namespace kalvoran::testing
