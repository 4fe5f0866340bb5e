/*
 * Chooses the prefix from the path's first characters alone.
 */
#include "long_paths.h"

namespace kalvoran {

std::wstring ExtendedLengthPath(std::wstring_view fullPath) {
  if (fullPath.starts_with(L"\\\\?\\") || fullPath.starts_with(L"\\\\.\\")) {
    return std::wstring(fullPath);
  }
  // Comes second because the forms above also start with two backslashes; \\srv\a becomes
  // \\?\UNC\srv\a here.
  if (fullPath.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(fullPath.substr(2));
  return L"\\\\?\\" + std::wstring(fullPath);
}

}  // namespace kalvoran
