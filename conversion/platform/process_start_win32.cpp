#include "process_start.h"

namespace kalvoran {

// Files are opened as handles, which never take the C library's descriptor
// numbers 0 to 2, and writing to a console that is not there fails without
// touching any file: nothing to do.
void KeepStandardStreamsOpen() {}

}  // namespace kalvoran
