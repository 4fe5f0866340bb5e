#pragma once

#include <cstddef>
#include <string_view>

namespace kalvoran {

// Length of the run of printable ASCII (0x20 to 0x7E) at the start of text,
// taken sixteen or eight bytes at a time: the log and the driver look at
// every line, and a split run brings two lines a record.
std::size_t PrintableAsciiPrefix(std::string_view text);

// Every byte of text is printable ASCII, so that it stands as it is in
// UTF-8 and on any terminal.
inline bool IsPrintableAscii(std::string_view text) {
  return PrintableAsciiPrefix(text) == text.size();
}

}  // namespace kalvoran
