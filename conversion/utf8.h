#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kalvoran {

// Length of the well-formed UTF-8 sequence at the start of text, with its
// code point; 0 when there is none (empty text, a stray or missing
// continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF).
std::size_t DecodeUtf8Sequence(std::string_view text, std::uint32_t& codePoint);

bool IsUtf8(std::string_view text);

}  // namespace kalvoran
