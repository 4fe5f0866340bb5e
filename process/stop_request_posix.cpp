#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "stop_request.h"

namespace kalvoran {
namespace {

// The signal of the first request; 0 while none came.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

constexpr unsigned QUIT_GRACE_SECONDS = 2;

int StatusOf(int signal) {
  switch (signal) {
    case 0:
      return 0;
    case SIGINT:
      return EXIT_INTERRUPTED;
    case SIGHUP:
      return EXIT_HANGUP;
    case SIGQUIT:
      return EXIT_QUIT;
    default:
      return EXIT_TERMINATED;
  }
}

// Everything here is safe in a signal handler. A signal raised inside its
// own handler waits until the handler returns, and then takes its default
// course.
void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

extern "C" void OnQuitGraceOver(int) { EndBy(SIGQUIT); }

extern "C" void OnStopSignal(int signal) {
  int first = 0;
  if (!requested.compare_exchange_strong(first, signal)) {
    EndBy(first);
    return;
  }
  if (signal == SIGQUIT) {
    ::signal(SIGALRM, OnQuitGraceOver);
    ::alarm(QUIT_GRACE_SECONDS);
  }
}

}  // namespace

// SA_RESETHAND: the same signal a second time takes its default course at
// once. SA_RESTART: a read or write under way goes on instead of failing.
void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    // A shell starts background jobs with SIGINT ignored, nohup ignores
    // SIGHUP; that stays so.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

int StopRequestStatus() { return StatusOf(requested.load(std::memory_order_relaxed)); }

void QuitIfRequested() {
  if (requested.load(std::memory_order_relaxed) == SIGQUIT) EndBy(SIGQUIT);
}

}  // namespace kalvoran
