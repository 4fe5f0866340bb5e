#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// byte; returns the end of what was written. Runs of ASCII, which make
// most of a price record, are copied sixteen bytes at a time where SSE2
// lets it, else eight.
char* PutCp1252AsUtf8(std::string_view bytes, char* out);

// The UTF-8 bytes of every byte from 0x80 on: its length, then the bytes.
extern const std::array<std::array<char, 4>, 128> CP1252_HIGH_AS_UTF8;

}  // namespace kalvoran
