/*
 * Accepts the progress calls and reports success without showing anything.
 */
#include "taskbar_progress.h"

namespace kalvoran {

// The unique_ptr needs a complete type where the destructor is defined.
struct TaskbarProgress::Native {};

TaskbarProgress::TaskbarProgress(QWidget& window) : window_(window) {}
TaskbarProgress::~TaskbarProgress() = default;

bool TaskbarProgress::Show(std::uint64_t, std::uint64_t) { return true; }
bool TaskbarProgress::Clear() { return true; }

}  // namespace kalvoran
