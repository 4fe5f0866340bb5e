/*
 * Satisfies the shared call with an empty body that ignores its argument.
 */
#include "user_settings_store.h"

namespace kalvoran {

void RemoveEmptyUserSettingsStore(const std::string&) {}

}  // namespace kalvoran
