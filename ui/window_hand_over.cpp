#include "window_hand_over.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "main_form.h"

namespace kalvoran {

namespace {

// Whether the window took a start's files, settled once: by the window's
// thread, or by the listener's when the window did not answer in time.
// Whoever settles it first wins, so files are never both converted here and
// refused to the start, which then opens a window of its own.
class Decision {
 public:
  bool Settle(bool taken) {
    const std::lock_guard lock(mutex_);
    if (settled_) return false;
    settled_ = true;
    taken_ = taken;
    done_.notify_all();
    return true;
  }
  bool Await(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, time, [this] { return settled_; });
    if (!settled_) {
      settled_ = true;
      taken_ = false;
    }
    return taken_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool settled_ = false;
  bool taken_ = false;
};

}  // namespace

bool WindowHandOver::Listen(const std::string& name) {
  listener_ = InstanceListener::Listen(name, [this](std::vector<std::string> paths) {
    // Until the window is there (it is being made, its event loop not yet
    // running), the files wait for it here and are taken at once.
    {
      const std::lock_guard lock(earlyMutex_);
      if (!windowSet_) {
        early_.push_back(std::move(paths));
        return true;
      }
    }
    // Then the window takes them on its own thread, when its event loop
    // next turns; a loop that has ended never does.
    auto decision = std::make_shared<Decision>();
    QMetaObject::invokeMethod(
        this,
        [this, decision, paths = std::move(paths)] {
          const bool takes = form_ && form_->TakesHandedOverFiles();
          if (decision->Settle(takes) && takes) form_->TakeHandedOverFiles(paths);
        },
        Qt::QueuedConnection);
    return decision->Await(std::chrono::milliseconds(DECISION_MILLISECONDS));
  });
  return listener_ != nullptr;
}

void WindowHandOver::SetWindow(TMainForm* form) {
  std::vector<NativePaths> early;
  {
    const std::lock_guard lock(earlyMutex_);
    form_ = form;
    windowSet_ = true;
    early = std::exchange(early_, {});
  }
  if (!form) return;
  for (const NativePaths& paths : early) form->TakeHandedOverFiles(paths);
}

// The window that answers may have just taken the name and not yet listen,
// or just be going: asking again a moment later settles both. A window
// that keeps refusing (its event loop held up) does not keep the start
// waiting for more than a few seconds: it then opens a window of its own.
bool HandedToRunningWindow(WindowHandOver& handOver, const std::string& name,
                           const NativePaths& paths) {
  // Without a name of its own the window is one of its own, as before.
  if (name.empty()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    switch (HandOver(name, paths)) {
      case HandOverResult::Taken:
        return true;
      case HandOverResult::Failed:
        return false;
      case HandOverResult::NoWindow:
      case HandOverResult::Refused:
        break;
    }
    if (handOver.Listen(name)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace kalvoran
