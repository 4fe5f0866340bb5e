#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "io_buffer_size.h"
#include "platform/large_block.h"

namespace kalvoran {

// The memory that target files collect their lines in: one block for a whole
// run, taken when the first target file needs it, so that a run that changes
// group files often does not allocate for each. Split mode asks for more as
// more group files share it. The block is large memory: with many group
// files each line lands on a page of its own, and fresh small pages cost a
// fault each.
class TargetBuffer final {
 public:
  // Size bytes; a larger block replaces the old one, whose contents are
  // gone, so every file that used it must have been flushed. The bytes are
  // not more than asked for, since a buffer larger than the processor's
  // cache writes slower.
  std::span<char> Bytes(std::size_t size = IO_BUFFER_SIZE) {
    if (!block_ || size > block_->Size()) {
      block_.reset();
      block_.emplace(size, LargeBlock::Pages::Huge);
    }
    return {block_->Data(), size};
  }

 private:
  std::optional<LargeBlock> block_;
};

}  // namespace kalvoran
