#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drop_target.h"
#include "platform/instance_channel.h"

namespace kalvoran {

class TMainForm;

// Makes a window the one of its user: later starts of the program hand
// their files to it instead of opening a window of their own.
class WindowHandOver final : public QObject {
  Q_OBJECT

 public:
  WindowHandOver() = default;
  // The listener stops before anything it could call into goes.
  ~WindowHandOver() override { listener_.reset(); }

  // Listens under name; false when a window listens there already.
  bool Listen(const std::string& name);
  // Where handed-over files go; those that came before it go there now.
  void SetWindow(TMainForm* form);

  // How long a start waits for the window's event loop to take its files
  // before it is told to try again: the loop may have ended already.
  static constexpr int DECISION_MILLISECONDS = 2000;

 private:
  std::unique_ptr<InstanceListener> listener_;
  QPointer<TMainForm> form_;
  // Files that came before the window was there; the listener's thread
  // adds to them, the window's takes them.
  std::mutex earlyMutex_;
  bool windowSet_ = false;
  std::vector<NativePaths> early_;
};

// For a start of the program: hands paths to the user's running window
// (true: this start is done), or makes this start the window that later
// ones reach, or, if neither works out within a few seconds, lets it run
// as a window of its own.
bool HandedToRunningWindow(WindowHandOver& handOver, const std::string& name,
                           const NativePaths& paths);

}  // namespace kalvoran
