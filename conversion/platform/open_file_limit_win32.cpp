#include "open_file_limit.h"

namespace kalvoran {

// File handles are limited only by memory on Windows (millions per
// process); the C runtime's stream limit does not apply to them.
std::size_t AllowOpenFiles(std::size_t wanted) { return wanted; }

}  // namespace kalvoran
