#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalvoran {

// One window per user: the first start of the window listens under a name
// of its user and display (on Windows: user and session); a later start
// hands its paths to it and ends. Only the same user can reach the window,
// and a start talks only to a window of its own user.
class InstanceListener {
 public:
  // Called on the listener's own thread with each start's paths, which may
  // be none (a start without files, to bring the window up); true when the
  // window took them, false when it is going and the start should wait for
  // the name to be free.
  using Receiver = std::function<bool(std::vector<std::string> paths)>;

  // Listens under name; nothing when another window listens there already or
  // the name cannot be used. The name is free again when the listener goes,
  // or the process ends.
  static std::unique_ptr<InstanceListener> Listen(const std::string& name, Receiver receive);

  virtual ~InstanceListener() = default;

 protected:
  InstanceListener() = default;
};

enum class HandOverResult {
  Taken,     // the running window has the paths
  NoWindow,  // nobody listens under the name
  Refused,   // the window is going; the name is free in a moment
  Failed,    // someone listens but did not answer (or is not the user's)
};

// Sends paths to the window listening under name and waits, a few seconds at
// most, until it says it took them.
HandOverResult HandOver(const std::string& name, const std::vector<std::string>& paths);

// The name for the user's window on the display the program shows itself on,
// or in its session; a folder for the name comes from the system.
std::string WindowInstanceName();

}  // namespace kalvoran
