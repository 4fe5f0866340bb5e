#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kalvoran {

// Record bytes are Windows-1252; the log takes UTF-8. Bytes that the code
// page leaves undefined map to the control character of the same number, as
// Windows itself decodes them.
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);

// The most UTF-8 bytes one Windows-1252 byte becomes.
inline constexpr std::size_t MAX_UTF8_PER_CP1252_BYTE = 3;

// The same into out, which has room for MAX_UTF8_PER_CP1252_BYTE bytes per
// byte; returns the end of what was written. Runs of ASCII are copied eight
// bytes at a time, as they make most of a price record.
char* PutCp1252AsUtf8(std::string_view bytes, char* out);

// The UTF-8 bytes of every byte from 0x80 on: the length, then the bytes.
extern const std::array<std::array<char, 4>, 128> CP1252_HIGH_AS_UTF8;

// Moves count bytes at from up by a few: from the end down, a word at a
// time, each read before anything is written over it.
inline void MoveUp(char* from, std::size_t count, std::size_t by) {
  while (count >= 8) {
    count -= 8;
    std::uint64_t word;
    std::memcpy(&word, from + count, sizeof word);
    std::memcpy(from + count + by, &word, sizeof word);
  }
  while (count > 0) {
    --count;
    from[count + by] = from[count];
  }
}

// Recodes text in place where only a few bytes are from 0x80 on: those at
// the offsets given, in ascending order; the rest is ASCII and moves up
// past each one, from the last back, so that every byte moves once. text
// has room for the longer text; returns its length. Inline, as it comes
// once a line of German text.
inline std::size_t RecodeCp1252AsUtf8InPlace(char* text, std::size_t length,
                                             std::span<const std::uint16_t> highOffsets) {
  std::size_t grown = 0;
  for (const std::uint16_t offset : highOffsets) {
    grown += static_cast<std::size_t>(
        CP1252_HIGH_AS_UTF8[static_cast<unsigned char>(text[offset]) - 0x80][0] - 1);
  }
  const std::size_t recoded = length + grown;
  std::size_t end = length;  // of what is still to be moved
  for (auto at = highOffsets.rbegin(); at != highOffsets.rend(); ++at) {
    const auto& sequence = CP1252_HIGH_AS_UTF8[static_cast<unsigned char>(text[*at]) - 0x80];
    MoveUp(text + *at + 1, end - *at - 1, grown);
    const auto size = static_cast<std::size_t>(sequence[0]);
    grown -= size - 1;
    char* const to = text + *at + grown;
    to[0] = sequence[1];
    to[1] = sequence[2];
    if (size == 3) to[2] = sequence[3];
    end = *at;
  }
  return recoded;
}

}  // namespace kalvoran
