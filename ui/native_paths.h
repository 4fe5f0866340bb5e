#pragma once

#include <string>
#include <vector>

namespace kalvoran {

// Paths as the system opens them: UTF-8 on Windows, and on other systems the
// name's own bytes, which need not be UTF-8.
using NativePaths = std::vector<std::string>;

}  // namespace kalvoran
