#pragma once

#include <optional>

#include "io_buffer_size.h"
#include "platform/large_block.h"

namespace kalvoran {

// The memory that input files are read through: two blocks of
// IO_BUFFER_SIZE bytes for a whole run, each taken when first needed (the
// second only for a file that is read ahead), so that a drop of many files
// does not allocate for each. Large memory, where huge pages are offered:
// the system then copies into fewer pages, and the records are read from
// them with fewer misses of the address cache.
class InputBuffers final {
 public:
  char* First() { return Take(first_); }
  char* Second() { return Take(second_); }

 private:
  static char* Take(std::optional<LargeBlock>& block) {
    if (!block) block.emplace(IO_BUFFER_SIZE, LargeBlock::Pages::Huge);
    return block->Data();
  }

  std::optional<LargeBlock> first_;
  std::optional<LargeBlock> second_;
};

}  // namespace kalvoran
