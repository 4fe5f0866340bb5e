/*
 * Converts between places in the log and offsets in its joined text through a table of line
 * starts. The table only grows, so later questions measure just the lines added since. LineLength
 * keeps nothing and counts its line afresh.
 */
#include "log_text_offsets.h"

#include <algorithm>

namespace kalvoran {

// Four-byte sequences are two UTF-16 units, every other sequence one; the
// store holds valid UTF-8 only.
int LogTextOffsets::Utf16Length(std::string_view utf8) {
  int units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

void LogTextOffsets::CountUpTo(int lineCount) {
  // The table has one entry more than the lines counted, so its size minus one is the first
  // uncounted line; the lines "ab" and "c" give 0, 3, 5.
  for (auto line = static_cast<int>(starts_.size()) - 1; line < lineCount; ++line) {
    starts_.push_back(starts_.back() + Utf16Length(line_(line)) + 1);
  }
}

qint64 LogTextOffsets::Length(int lineCount) {
  if (lineCount == 0) return 0;
  CountUpTo(lineCount);
  return starts_[static_cast<std::size_t>(lineCount)] - 1;
}

qint64 LogTextOffsets::LineStart(int line) {
  CountUpTo(line);
  return starts_[static_cast<std::size_t>(line)];
}

int LogTextOffsets::LineLength(int line) const { return Utf16Length(line_(line)); }

qint64 LogTextOffsets::OffsetOf(Position position, int lineCount) {
  if (lineCount == 0) return 0;
  const int line = std::clamp(position.line, 0, lineCount - 1);
  return LineStart(line) + std::clamp(position.column, 0, LineLength(line));
}

// The line end belongs to the line before it.
LogTextOffsets::Position LogTextOffsets::PositionOf(qint64 offset, int lineCount) {
  if (lineCount == 0 || offset <= 0) return {};
  CountUpTo(lineCount);
  // The start after the last line stays out of the search, so an offset beyond the text lands on
  // the last line, with its column cut to that line's length.
  const auto end = starts_.begin() + lineCount;
  const auto after = std::upper_bound(starts_.begin(), end, offset);
  const int line = static_cast<int>(after - starts_.begin()) - 1;
  const auto column = static_cast<int>(
      std::min<qint64>(offset - starts_[static_cast<std::size_t>(line)], LineLength(line)));
  return {line, column};
}

}  // namespace kalvoran
