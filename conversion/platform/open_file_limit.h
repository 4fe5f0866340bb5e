#pragma once

#include <cstddef>

namespace kalvoran {

// How many files this process may hold open at once, after raising the
// system's soft limit towards wanted where the hard limit allows. Only ever
// raises; the limit stays raised for the rest of the process.
std::size_t AllowOpenFiles(std::size_t wanted);

}  // namespace kalvoran
