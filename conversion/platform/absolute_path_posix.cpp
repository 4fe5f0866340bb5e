#include <filesystem>
#include <system_error>

#include "absolute_path.h"

namespace kalvoran {

// The working folder before a relative path, nothing else changed: the
// names are the bytes as given.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.native();
}

}  // namespace kalvoran
