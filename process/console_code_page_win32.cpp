#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "console_code_page.h"

namespace kalvoran {
namespace {

// 0 while the code page is as it was found.
UINT foundCodePage = 0;

void RestoreCodePage() {
  if (foundCodePage != 0) ::SetConsoleOutputCP(foundCodePage);
}

// Returns FALSE so that the next handler, in the end the system's, still
// ends the program as before.
BOOL WINAPI RestoreOnConsoleEvent(DWORD) {
  RestoreCodePage();
  return FALSE;
}

LPTOP_LEVEL_EXCEPTION_FILTER previousCrashFilter = nullptr;

LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS* exception) {
  RestoreCodePage();
  return previousCrashFilter != nullptr ? previousCrashFilter(exception)
                                        : EXCEPTION_CONTINUE_SEARCH;
}

std::terminate_handler previousTerminate = nullptr;

void RestoreOnTerminate() {
  RestoreCodePage();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

void UseUtf8Console() {
  const UINT found = ::GetConsoleOutputCP();
  // No console (output to a file or pipe from a program without one), or
  // one that is UTF-8 already: nothing to change or put back.
  if (found == 0 || found == CP_UTF8) return;
  std::atexit(RestoreCodePage);
  ::SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
  previousCrashFilter = ::SetUnhandledExceptionFilter(RestoreOnCrash);
  previousTerminate = std::set_terminate(RestoreOnTerminate);
  if (::SetConsoleOutputCP(CP_UTF8)) foundCodePage = found;
}

}  // namespace kalvoran
