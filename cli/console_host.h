#pragma once

#include <map>
#include <string>
#include <string_view>

#include "conversion_host.h"

namespace kalvoran {

// The run's host for a terminal or a pipe: every log line is written and
// flushed as it comes, so a run that is killed shows how far it got.
class ConsoleHost final : public ConversionHost {
 public:
  explicit ConsoleHost(std::map<SettingEntry, bool> checked, std::string zielVerzeichnis)
      : checked_(std::move(checked)), zielVerzeichnis_(std::move(zielVerzeichnis)) {}

  bool IsChecked(SettingEntry entry) const override;
  std::string ZielVerzeichnis() const override { return zielVerzeichnis_; }
  void SetZielVerzeichnis(const std::string& directory) override { zielVerzeichnis_ = directory; }
  void SetZielverzeichnisCaption(const std::string&) override {}
  void SetDropTargetEnabled(bool) override {}
  void SetBusyIndicatorVisible(bool) override {}
  void AppendLog(std::string_view line) override;
  void ProcessPendingMessages() override {}

  bool JobDone() const { return jobDone_; }
  // 0 while every line reached standard output, else the first error.
  int OutputError() const { return outputError_; }

 private:
  std::map<SettingEntry, bool> checked_;
  std::string zielVerzeichnis_;
  bool jobDone_ = false;
  int outputError_ = 0;
};

}  // namespace kalvoran
