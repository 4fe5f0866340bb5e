#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kalvoran::testing {

// A PD 2012 record without line end: its number in positions 2-13, the
// group code in 291-292, letters elsewhere.
std::string Pd2012Record(std::int64_t number, std::string_view groupCode);
// A PD 2009 record without line end, numbered the same way, the group code
// in 124-125.
std::string Pd2009Record(std::int64_t number, std::string_view groupCode);

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// A fresh directory under the system's temporary folder, removed with all
// its content at the end of the scope.
class TemporaryDirectory final {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path with a trailing separator, as the run keeps target directories.
  std::string WithSeparator() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace kalvoran::testing
