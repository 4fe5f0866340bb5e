#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/large_block.h"

namespace kalvoran {

// The text of the log, line by line, in UTF-8. Lines are packed into large
// chunks that are never moved, with one small entry per line, so a line costs
// about its bytes and appending never copies what is already there. Chunks
// are large blocks, so that a log of many lines does not pay a page fault
// for every few lines it grows by.
class LogLines final {
 public:
  static constexpr std::size_t CHUNK_BYTES = LargeBlock::GRANULE;

  void Append(std::string_view line);

  std::size_t Count() const { return entries_.size(); }
  std::string_view Line(std::size_t index) const;

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Chunk {
    LargeBlock bytes;
    std::size_t used = 0;
    std::size_t firstLine = 0;
  };

  const Chunk& ChunkOf(std::size_t index) const;

  std::vector<Chunk> chunks_;
  std::deque<Entry> entries_;
};

}  // namespace kalvoran
