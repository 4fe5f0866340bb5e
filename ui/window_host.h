#pragma once

#include <QPointer>

#include "conversion_host.h"
#include "message_throttle.h"

namespace kalvoran {

class TMainForm;

// The window as the conversion run sees it, for one run. The window can be
// closed while the run goes on; every widget access checks that it is there.
class WindowHost final : public ConversionHost {
 public:
  explicit WindowHost(TMainForm& form);

  bool IsChecked(SettingEntry entry) const override;
  const std::string& ZielVerzeichnis() const override;
  void SetZielVerzeichnis(const std::string& directory) override;
  void SetZielverzeichnisCaption(const std::string& caption) override;
  void SetDropTargetEnabled(bool enabled) override;
  void SetBusyIndicatorVisible(bool visible) override;
  void AppendLog(std::string_view line) override;
  void ProcessPendingMessages() override;

 private:
  QPointer<TMainForm> form_;
  MessageThrottle throttle_;
};

}  // namespace kalvoran
