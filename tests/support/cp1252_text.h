#pragma once

#include <string>
#include <string_view>

#include "cp1252.h"

namespace kalvoran::testing {

// Windows-1252 bytes as the log shows them.
inline std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  AppendCp1252AsUtf8(out, bytes);
  return out;
}

}  // namespace kalvoran::testing
