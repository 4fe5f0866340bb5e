#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

namespace kalvoran {

// The progress bar on a window's button in the system's task bar, as the
// file manager shows one while it copies. Only Windows has it; elsewhere the
// title's percent does that job and this does nothing.
class TaskbarProgress final {
 public:
  explicit TaskbarProgress(QWidget& window);
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Each returns false when the system refused; the window goes on without.
  bool Show(std::uint64_t done, std::uint64_t total);
  bool Clear();

 private:
  struct Native;
  QWidget& window_;
  std::unique_ptr<Native> native_;
};

}  // namespace kalvoran
