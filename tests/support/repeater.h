#pragma once

#include <functional>

#ifdef _WIN32
#include <atomic>
#include <chrono>
#include <thread>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kalvoran::testing {

// Repeats a step until destroyed: in a process of its own where there is
// fork, so the step runs beside the test as another program's would; in a
// thread on Windows, which pauses a moment after each step, as another
// program's steps would, so that the test's own work also runs between them
// now and then on a loaded machine.
class Repeater final {
 public:
  explicit Repeater(std::function<void()> step) {
#ifdef _WIN32
    thread_ = std::thread([this, step] {
      while (!stop_) {
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
#else
    child_ = ::fork();
    if (child_ == 0) {
      for (;;) step();
    }
#endif
  }
  ~Repeater() {
#ifdef _WIN32
    stop_ = true;
    thread_.join();
#else
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
#endif
  }
  Repeater(const Repeater&) = delete;
  Repeater& operator=(const Repeater&) = delete;

  bool Started() const {
#ifdef _WIN32
    return true;
#else
    return child_ > 0;
#endif
  }

 private:
#ifdef _WIN32
  std::atomic<bool> stop_{false};
  std::thread thread_;
#else
  pid_t child_ = -1;
#endif
};

}  // namespace kalvoran::testing
