#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// Windows takes paths of MAX_PATH (260) characters and more only in the
// extended-length form \\?\C:\... or \\?\UNC\server\share\..., unless the
// user has switched long paths on for the whole system. That form skips the
// system's path processing, so it is used only for full paths that need it:
// a short path keeps its usual meaning (device names such as CON stay
// devices, trailing dots are dropped).
inline constexpr std::size_t LONGEST_PLAIN_PATH = 247;  // folders: MAX_PATH - 12 - 1

// The extended-length form of a full, backslash-separated path; a path in
// that form or in the device form \\.\ is returned as it is.
std::wstring ExtendedLengthPath(std::wstring_view fullPath);

}  // namespace kalvoran
