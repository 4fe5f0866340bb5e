#include "log_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kalvoran {

namespace {

// Offsets in a chunk are stored in 32 bits.
constexpr std::size_t kChunkOffsetLimit = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void LogLines::Append(std::string_view line) {
  // No log line comes near 4 GiB; an offset just must not wrap.
  line = line.substr(0, kChunkOffsetLimit);
  if (chunks_.empty() || !Fits(chunks_.back(), line.size())) {
    // A line never straddles two chunks; an unusually long one gets its own.
    chunks_.push_back(
        Chunk{LargeBlock(std::max(CHUNK_BYTES, line.size()), !chunks_.empty()), 0, ends_.size()});
  }
  Chunk& chunk = chunks_.back();
  if (!line.empty()) std::memcpy(chunk.bytes.Data() + chunk.used, line.data(), line.size());
  chunk.used += line.size();
  ends_.push_back(static_cast<std::uint32_t>(chunk.used));
}

std::string_view LogLines::Line(std::size_t index) const {
  const Chunk& chunk = ChunkOf(index);
  const std::size_t start = index == chunk.firstLine ? 0 : ends_[index - 1];
  return {chunk.bytes.Data() + start, ends_[index] - start};
}

bool LogLines::Fits(const Chunk& chunk, std::size_t bytes) {
  return chunk.bytes.Size() - chunk.used >= bytes && chunk.used + bytes <= kChunkOffsetLimit;
}

const LogLines::Chunk& LogLines::ChunkOf(std::size_t index) const {
  const auto after =
      std::upper_bound(chunks_.begin(), chunks_.end(), index,
                       [](std::size_t line, const Chunk& chunk) { return line < chunk.firstLine; });
  return *(after - 1);
}

}  // namespace kalvoran
