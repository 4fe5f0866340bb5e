#include "log_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kalvoran {

void LogLines::Append(std::string_view line) {
  // No log line comes near 4 GiB; the length field just must not wrap.
  line = line.substr(0, std::numeric_limits<std::uint32_t>::max());
  if (chunks_.empty() || chunks_.back().bytes.Size() - chunks_.back().used < line.size()) {
    // A line never straddles two chunks; an unusually long one gets its own.
    chunks_.push_back(Chunk{LargeBlock(std::max(CHUNK_BYTES, line.size())), 0, entries_.size()});
  }
  Chunk& chunk = chunks_.back();
  if (!line.empty()) std::memcpy(chunk.bytes.Data() + chunk.used, line.data(), line.size());
  entries_.push_back(
      Entry{static_cast<std::uint32_t>(chunk.used), static_cast<std::uint32_t>(line.size())});
  chunk.used += line.size();
}

std::string_view LogLines::Line(std::size_t index) const {
  const Entry& entry = entries_[index];
  return {ChunkOf(index).bytes.Data() + entry.offset, entry.length};
}

const LogLines::Chunk& LogLines::ChunkOf(std::size_t index) const {
  const auto after =
      std::upper_bound(chunks_.begin(), chunks_.end(), index,
                       [](std::size_t line, const Chunk& chunk) { return line < chunk.firstLine; });
  return *(after - 1);
}

}  // namespace kalvoran
