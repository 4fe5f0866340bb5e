/*
 * Asks the C library whether the stream's descriptor belongs to a terminal.
 */
#include <unistd.h>

#include "terminal.h"

namespace kalvoran {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace kalvoran
