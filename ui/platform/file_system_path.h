#pragma once

#include <filesystem>
#include <string>

namespace kalvoran {

// A native path as std::filesystem takes it: on Windows the UTF-8 is read
// as UTF-8, not in the ANSI code page; elsewhere the bytes stay as they are.
std::filesystem::path FileSystemPath(const std::string& nativePath);

}  // namespace kalvoran
