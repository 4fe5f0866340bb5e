/*
 * Keeps log lines as numbers of texts packed into chunks. Append looks for a short line among the
 * recent texts and has Store copy the bytes only on a miss; either way it records one text number
 * for the line. Reading goes from that number to its chunk, then by the stored ends to the bytes.
 * The recent entries point into the chunks, so chunk memory must stay where it is.
 */
#include "log_lines.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace kalvoran {

namespace {

// Offsets in a chunk are stored in 32 bits.
constexpr std::size_t kChunkOffsetLimit = std::numeric_limits<std::uint32_t>::max();

// 4096 texts in sets of 4 make 1024 sets, picked by the low ten bits.
constexpr std::size_t kRecentSets = LogLines::RECENT_TEXTS / LogLines::RECENT_WAYS;
static_assert((kRecentSets & (kRecentSets - 1)) == 0, "the hash picks a set by its low bits");

}  // namespace

std::uint32_t LogLines::Append(std::string_view line) {
  // No log line comes near 4 GiB; an offset just must not wrap.
  line = line.substr(0, kChunkOffsetLimit);
  if (line.size() > LONGEST_SHARED) {
    lineTexts_.push_back(Store(line).first);
    return lineTexts_.back();
  }
  const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(line));
  RecentSet& set = recent_[hash & (kRecentSets - 1)];
  // The set already uses up the low bits, so the tag takes the high ones, which still differ
  // within a set.
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const auto Holds = [&](const Recent& recent) {
    return recent.bytes != nullptr && recent.tag == tag && recent.size == line.size() &&
           (line.empty() || std::memcmp(recent.bytes, line.data(), line.size()) == 0);
  };
  std::size_t way = 0;
  while (way < RECENT_WAYS && !Holds(set[way])) ++way;
  Recent found;
  if (way < RECENT_WAYS) {
    found = set[way];
  } else {
    const auto [text, bytes] = Store(line);
    found = Recent{bytes, static_cast<std::uint32_t>(line.size()), tag, text};
  }
  // Found or new, the text moves to the front of its set; a new one pushes
  // out the one used longest ago.
  const std::size_t moved = std::min(way, RECENT_WAYS - 1);
  // A hit at way 2 shifts entries 0 and 1 to 1 and 2. A miss has way 4, so moved is 3 and entry 3
  // is overwritten.
  std::move_backward(set.begin(), set.begin() + moved, set.begin() + moved + 1);
  set[0] = found;
  lineTexts_.push_back(found.text);
  return found.text;
}

std::pair<std::uint32_t, const char*> LogLines::Store(std::string_view text) {
  if (chunks_.empty() || !Fits(chunks_.back(), text.size())) {
    // A text never straddles two chunks; an unusually long one gets its own.
    chunks_.push_back(
        Chunk{LargeBlock(std::max(CHUNK_BYTES, text.size()),
                         chunks_.empty() ? LargeBlock::Pages::Small : LargeBlock::Pages::Huge),
              0, ends_.size()});
  }
  Chunk& chunk = chunks_.back();
  char* const bytes = chunk.bytes.Data() + chunk.used;
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  chunk.used += text.size();
  ends_.push_back(static_cast<std::uint32_t>(chunk.used));
  return {static_cast<std::uint32_t>(ends_.size() - 1), bytes};
}

std::size_t LogLines::TextBytes() const {
  std::size_t bytes = 0;
  for (const Chunk& chunk : chunks_) bytes += chunk.used;
  return bytes;
}

std::string_view LogLines::Text(std::size_t text) const {
  const Chunk& chunk = ChunkOf(text);
  // Ends count from the chunk's start, so the previous end is of use only within the same chunk.
  const std::size_t start = text == chunk.firstText ? 0 : ends_[text - 1];
  return {chunk.bytes.Data() + start, ends_[text] - start};
}

bool LogLines::Fits(const Chunk& chunk, std::size_t bytes) {
  return chunk.bytes.Size() - chunk.used >= bytes && chunk.used + bytes <= kChunkOffsetLimit;
}

// Needs the number of a stored text. The first chunk has firstText 0, so the search never returns
// begin().
const LogLines::Chunk& LogLines::ChunkOf(std::size_t text) const {
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), text,
      [](std::size_t index, const Chunk& chunk) { return index < chunk.firstText; });
  return *(after - 1);
}

}  // namespace kalvoran
