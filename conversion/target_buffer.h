#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "io_buffer_size.h"

namespace kalvoran {

// The memory that target files collect their lines in: one block for a whole
// run, taken when the first target file needs it, so that a run that changes
// group files often does not allocate for each. Split mode asks for more as
// more group files share it.
class TargetBuffer final {
 public:
  // At least size bytes; a larger block replaces the old one, whose contents
  // are gone, so every file that used it must have been flushed.
  std::span<char> Bytes(std::size_t size = IO_BUFFER_SIZE) {
    if (size > size_) {
      bytes_.reset();
      bytes_ = std::make_unique_for_overwrite<char[]>(size);
      size_ = size;
    }
    return {bytes_.get(), size_};
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace kalvoran
