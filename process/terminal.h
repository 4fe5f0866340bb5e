#pragma once

#include <cstdio>

namespace kalvoran {

// Whether the stream goes to a terminal (a console window on Windows) that
// a person watches, rather than a file or a pipe.
bool IsTerminal(std::FILE* stream);

}  // namespace kalvoran
