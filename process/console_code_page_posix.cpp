#include "console_code_page.h"

namespace kalvoran {

// Terminals here take the UTF-8 log as it is.
void UseUtf8Console() {}

}  // namespace kalvoran
