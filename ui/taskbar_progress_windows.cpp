#include <shobjidl.h>
#include <windows.h>

#include <QGuiApplication>

#include "taskbar_progress.h"

namespace kalvoran {

// The shell's task bar list, made when first needed: the window's button
// exists only once the window is shown. Qt has set up COM on this thread.
struct TaskbarProgress::Native {
  ITaskbarList3* list = nullptr;

  ~Native() {
    if (list) list->Release();
  }

  ITaskbarList3* List() {
    if (list) return list;
    ITaskbarList3* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&made)))) {
      return nullptr;
    }
    if (FAILED(made->HrInit())) {
      made->Release();
      return nullptr;
    }
    list = made;
    return list;
  }
};

TaskbarProgress::TaskbarProgress(QWidget& window)
    : window_(window), native_(std::make_unique<Native>()) {}
TaskbarProgress::~TaskbarProgress() = default;

// Only the Windows platform gives a window a handle that the shell knows;
// under another one (offscreen, for tests) there is no button to show on.
bool TaskbarProgress::Show(std::uint64_t done, std::uint64_t total) {
  if (QGuiApplication::platformName() != QLatin1String("windows")) return true;
  ITaskbarList3* list = native_->List();
  if (!list) return false;
  const auto window = reinterpret_cast<HWND>(window_.winId());
  return SUCCEEDED(list->SetProgressState(window, TBPF_NORMAL)) &&
         SUCCEEDED(list->SetProgressValue(window, done, total));
}

bool TaskbarProgress::Clear() {
  // Nothing was shown when the list was never made.
  if (!native_->list) return true;
  return SUCCEEDED(
      native_->list->SetProgressState(reinterpret_cast<HWND>(window_.winId()), TBPF_NOPROGRESS));
}

}  // namespace kalvoran
