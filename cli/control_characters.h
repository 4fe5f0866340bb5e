#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// Appends a UTF-8 line with every control character (C0, DEL, C1) and every
// byte that is no UTF-8 written as an escape (\n, \r, \t, \x1b, \u0085), and
// so are U+2028 and U+2029, so that a name or a record can neither break a
// log entry into several lines nor steer the terminal.
void AppendEscaped(std::string& out, std::string_view utf8);

// The same as a string of its own, for the odd message outside the log.
std::string EscapeControlCharacters(std::string_view utf8);

}  // namespace kalvoran
