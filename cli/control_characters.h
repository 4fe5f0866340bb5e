#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// A UTF-8 line with every control character (C0, DEL, C1) and every byte
// that is no UTF-8 written as an escape (\n, \r, \t, \x1b, \u0085), and so
// are U+2028 and U+2029, so that a name or a record can neither break a log
// entry into several lines nor steer the terminal.
std::string EscapeControlCharacters(std::string_view utf8);

}  // namespace kalvoran
