#include "process_start.h"
#include "running_mark.h"

namespace kalvoran {

// Files are opened as handles, which never take the C library's descriptor
// numbers 0 to 2, and writing to a console that is not there fails without
// touching any file. Windows has no signal for a broken pipe and no file
// size limit of the process. What remains is the mark.
void StartProcess() { MarkProgramRunning(); }

}  // namespace kalvoran
