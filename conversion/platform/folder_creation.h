#pragma once

#include <string>

#include "system_result.h"

namespace kalvoran {

// Makes a folder and every missing folder above it. Whether this call made
// it, once it is there; the system's reason when a level cannot be made or
// a file stands in its way.
SystemResult<bool> CreateFolders(const std::string& folder);

}  // namespace kalvoran
