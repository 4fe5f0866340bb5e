#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

#include "stop_request.h"

namespace kalvoran {
namespace {

std::atomic<int> requested{0};

// Runs on a thread of its own. Closing the console, logging off and shutting
// down end the process when this returns, whatever it says; its staged files
// are deleted by the system then, so the targets keep what they had.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const int status = event == CTRL_C_EVENT ? EXIT_INTERRUPTED : EXIT_TERMINATED;
  int none = 0;
  // The first request stops the run; a second one ends the program.
  return requested.compare_exchange_strong(none, status) ? TRUE : FALSE;
}

}  // namespace

void CatchStopRequests() { ::SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

int StopRequestStatus() { return requested.load(std::memory_order_relaxed); }

// Windows has no SIGQUIT.
void QuitIfRequested() {}

}  // namespace kalvoran
