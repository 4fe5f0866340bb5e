#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "running_mark.h"

namespace kalvoran {

// A named mutex in the user's session; its handle stays open on purpose, so
// the mark lasts exactly as long as the process. Failing to create it only
// costs the installer's warning.
void MarkProgramRunning() { ::CreateMutexW(nullptr, FALSE, RUNNING_MARK_NAME); }

}  // namespace kalvoran
