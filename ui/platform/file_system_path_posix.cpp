/*
 * Builds the path straight from the bytes, with no decoding between.
 */
#include "file_system_path.h"

namespace kalvoran {

std::filesystem::path FileSystemPath(const std::string& nativePath) {
  return std::filesystem::path(nativePath);
}

}  // namespace kalvoran
