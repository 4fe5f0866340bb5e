#pragma once

#include <string_view>

namespace kalvoran {

// Line ends recognised in price files and offered for the target files.
inline constexpr std::string_view CRLF = "\r\n";
inline constexpr std::string_view LFCR = "\n\r";
inline constexpr std::string_view LF = "\n";
inline constexpr std::string_view CR = "\r";

}  // namespace kalvoran
