#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoran {

// What a second start of the window sends to the one already running: the
// paths it was given, as native bytes. A mark, the number of paths, then
// each path's length and bytes; numbers are 32 bits, least significant
// byte first.
std::string EncodeHandOver(const std::vector<std::string>& paths);

// The most a message may hold; more is refused unread, so a peer cannot
// make the window take all its memory.
inline constexpr std::size_t MAX_HAND_OVER_BYTES = 64u << 20;

struct HandOverDecoding {
  enum class State { Incomplete, Complete, Invalid };
  State state = State::Incomplete;
  std::vector<std::string> paths;  // when Complete
};

// Reads a message as far as it has arrived. Invalid for a wrong mark,
// bytes after the end, a path with a NUL in it or a message over the limit.
HandOverDecoding DecodeHandOver(std::string_view bytes);

// The byte the window answers once it has taken the paths, and the one it
// answers when it is going and takes nothing more.
inline constexpr char HAND_OVER_TAKEN = 'K';
inline constexpr char HAND_OVER_REFUSED = 'R';

}  // namespace kalvoran
