#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_formatter.h"

namespace kalvoran::fuzzing {

// What the two layouts promise about a line built from a complete record,
// stated independently of the formatter's field tables.

// ";" the line holds when no field contains one.
inline std::size_t LayoutSeparators(std::int32_t width) { return width == PD_2009_WIDTH ? 19 : 24; }

// PD 2009 leaves out positions 155 and 166; PD 2012 copies every position.
inline bool IsCopied(std::int32_t width, std::size_t offset) {
  return width != PD_2009_WIDTH || (offset != 154 && offset != 165);
}

inline std::size_t SeparatorsInCopiedFields(std::string_view record, std::int32_t width) {
  std::size_t count = 0;
  const std::size_t end = std::min(record.size(), static_cast<std::size_t>(width));
  for (std::size_t offset = 0; offset < end; ++offset) {
    if (record[offset] == ';' && IsCopied(width, offset)) ++count;
  }
  return count;
}

inline std::size_t CompleteLineLength(std::int32_t width, bool Cent2Euro) {
  if (width == PD_2012_WIDTH) return 319;
  return Cent2Euro ? 186 : 183;
}

// 0-based offset of the two-character group code.
inline std::size_t GroupCodeOffset(std::int32_t width) {
  return width == PD_2009_WIDTH ? 123 : 290;
}

}  // namespace kalvoran::fuzzing
