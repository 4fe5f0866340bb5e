#include "running_mark.h"

namespace kalvoran {

// Packages on POSIX systems replace a running program's file without harm.
void MarkProgramRunning() {}

}  // namespace kalvoran
