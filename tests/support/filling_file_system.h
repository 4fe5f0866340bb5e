#pragma once

#include <cstddef>

#include "forwarding_file_system.h"
#include "system_error_code.h"

namespace kalvoran::testing {

// Stores only the first capacity bytes of all writes, like a disk that fills
// up. Its writes come one at a time: from the run's thread, or one file's
// from the thread writing behind.
class FillingFileSystem final : public ForwardingFileSystem {
 public:
  explicit FillingFileSystem(std::size_t capacity) : capacity_(capacity) {}

  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    if (capacity_ == 0) return SystemErrorOf(DISK_FULL_CODE);
    const std::size_t stored = count < capacity_ ? count : capacity_;
    capacity_ -= stored;
    return native_.Write(file, data, stored);
  }

 private:
  std::size_t capacity_;
};

}  // namespace kalvoran::testing
