#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/large_block.h"

namespace kalvoran {

// The text of the log, line by line, in UTF-8. Lines are packed into large
// chunks that are never moved, with the end of each line in its chunk, so a
// line costs its bytes and four more, and appending never copies what is
// already there. The first chunk is in small pages, so a short log takes
// only what it holds; a log that fills it is a long one, and its further
// chunks are huge pages where the system offers them, so that it does not
// pay a page fault for every few dozen lines it grows by.
class LogLines final {
 public:
  static constexpr std::size_t CHUNK_BYTES = LargeBlock::GRANULE;

  void Append(std::string_view line);

  std::size_t Count() const { return ends_.size(); }
  std::string_view Line(std::size_t index) const;

 private:
  struct Chunk {
    LargeBlock bytes;
    std::size_t used = 0;
    std::size_t firstLine = 0;
  };

  static bool Fits(const Chunk& chunk, std::size_t bytes);
  const Chunk& ChunkOf(std::size_t index) const;

  std::vector<Chunk> chunks_;
  // Where each line ends in its chunk; it starts where the one before ends,
  // or at the chunk's start.
  std::deque<std::uint32_t> ends_;
};

}  // namespace kalvoran
