#pragma once

#include <string>

namespace kalvoran {

// Removes the user's settings store of an organization when it holds
// nothing any more: on Windows its empty registry keys under
// HKEY_CURRENT_USER\Software, elsewhere nothing (the store is a file there,
// which its owner removes). A key that holds anything stays.
void RemoveEmptyUserSettingsStore(const std::string& organization);

}  // namespace kalvoran
