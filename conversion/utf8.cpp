/*
 * Decodes UTF-8 one sequence at a time and checks whole texts with it: the check steps on by each
 * decoded length and fails at the first 0.
 */
#include "utf8.h"

namespace kalvoran {

std::size_t DecodeUtf8Sequence(std::string_view text, std::uint32_t& codePoint) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  std::uint32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte's own bits go into codePoint at once, so a later return of 0 can leave a
    // partial value there.
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // Overlong forms show only in the finished value: 0xC0 0x80 decodes to 0, below the 0x80 that
  // two bytes must reach.
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  std::uint32_t codePoint = 0;
  while (!text.empty()) {
    const std::size_t length = DecodeUtf8Sequence(text, codePoint);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace kalvoran
