#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kalvoran::test {

// Holds an existing file the way another program does while it works on
// it: opened without sharing on Windows, under an exclusive flock on POSIX.
// Windows checks sharing per handle, so holding it in the test's own
// process conflicts with the conversion just as another process would.
class HeldFile final {
 public:
  explicit HeldFile(const std::filesystem::path& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const;

 private:
  std::intptr_t handle_;
};

// The system's own text for opening a file that another program holds, as
// the platform layer reports it.
std::string HeldFileSystemMessage();

}  // namespace kalvoran::test
