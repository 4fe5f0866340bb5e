#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// Record bytes are Windows-1252; the log takes UTF-8. Bytes that the code
// page leaves undefined map to the control character of the same number, as
// Windows itself decodes them.
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);

}  // namespace kalvoran
