#include <filesystem>
#include <system_error>

#include "command_line_paths.h"

namespace kalvoran {

// The bytes as given: a name need not be UTF-8.
NativePaths CommandLinePaths(int argc, char** argv) {
  NativePaths paths;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argv[i], error);
    paths.push_back(error ? std::string(argv[i]) : absolute.native());
  }
  return paths;
}

}  // namespace kalvoran
