#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// Appends text as a JSON string, quotes included, byte for byte as the
// summary's library writes it with ASCII output: every character outside
// printable ASCII as escape, and one U+FFFD for each broken UTF-8 sequence
// (its lead byte with the continuation bytes that fit it).
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace kalvoran
