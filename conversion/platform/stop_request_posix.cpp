#include <signal.h>

#include <atomic>

#include "stop_request.h"

namespace kalvoran {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal) {
  requested.store(signal == SIGINT ? EXIT_INTERRUPTED : EXIT_TERMINATED);
}

}  // namespace

// SA_RESETHAND: the second signal takes its default course. SA_RESTART:
// a read or write under way goes on instead of failing.
void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A shell starts background jobs with SIGINT ignored; that stays so.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

int StopRequestStatus() { return requested.load(std::memory_order_relaxed); }

}  // namespace kalvoran
