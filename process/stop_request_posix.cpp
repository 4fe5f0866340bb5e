#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "stop_request.h"

namespace kalvoran {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

constexpr unsigned QUIT_GRACE_SECONDS = 2;

int StatusOf(int signal) {
  switch (signal) {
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

// Everything here is safe in a signal handler.
void QuitNow() {
  ::signal(SIGQUIT, SIG_DFL);
  ::raise(SIGQUIT);
}

extern "C" void OnQuitGraceOver(int) { QuitNow(); }

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  requested.compare_exchange_strong(none, StatusOf(signal));
  if (signal == SIGQUIT) {
    ::signal(SIGALRM, OnQuitGraceOver);
    ::alarm(QUIT_GRACE_SECONDS);
  }
}

}  // namespace

// SA_RESETHAND: the second signal takes its default course. SA_RESTART:
// a read or write under way goes on instead of failing.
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

int StopRequestStatus() { return requested.load(std::memory_order_relaxed); }

void QuitIfRequested() {
  if (StopRequestStatus() == EXIT_QUIT) QuitNow();
}

}  // namespace kalvoran
