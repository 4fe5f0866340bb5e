#pragma once

#include <string>

#include "system_error.h"

namespace kalvoran {

// Makes a folder and every missing folder above it. True when the folder is
// there afterwards, with `created` telling whether this call made it; false
// with the system's reason when a level cannot be made or a file stands in
// its way.
bool CreateFolders(const std::string& folder, bool& created, SystemError& error);

}  // namespace kalvoran
