#pragma once

#include <memory>
#include <span>

#include "io_buffer_size.h"

namespace kalvoran {

// The memory that target files collect their lines in: one block for a whole
// run, taken when the first target file needs it, so that a run that changes
// group files often does not allocate for each.
class TargetBuffer final {
 public:
  std::span<char> Bytes() {
    if (!bytes_) bytes_ = std::make_unique_for_overwrite<char[]>(IO_BUFFER_SIZE);
    return {bytes_.get(), IO_BUFFER_SIZE};
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

}  // namespace kalvoran
