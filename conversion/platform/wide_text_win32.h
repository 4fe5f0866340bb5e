#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// The program's UTF-8 and the UTF-16 that Windows' own calls take, both
// ways; Windows only.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace kalvoran
