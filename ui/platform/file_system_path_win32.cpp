/*
 * Copies the bytes into a u8string, which std::filesystem::path decodes as UTF-8.
 */
#include "file_system_path.h"

namespace kalvoran {

std::filesystem::path FileSystemPath(const std::string& nativePath) {
  return std::filesystem::path(std::u8string(nativePath.begin(), nativePath.end()));
}

}  // namespace kalvoran
