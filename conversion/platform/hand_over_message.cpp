/*
 * Packs a list of paths into one run of bytes and unpacks it again, even from a part that has
 * arrived so far. The decoder keeps nothing between calls and starts at the mark each time, so it
 * must be given the message from its first byte, not just the newest piece. The encoder and
 * decoder must keep the same order and width of fields.
 */
#include "hand_over_message.h"

#include <cstdint>

namespace kalvoran {
namespace {

constexpr std::string_view kMark = "KALVORAN-HAND-OVER-1";

// Shifting fixes the byte order whatever the machine's own: 258 goes out as 02 01 00 00.
void PutNumber(std::string& out, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(number >> shift));
}

// False when fewer than four bytes are left.
bool TakeNumber(std::string_view& bytes, std::uint32_t& number) {
  if (bytes.size() < 4) return false;
  number = 0;
  for (int i = 0; i < 4; ++i) {
    // Without the unsigned char step, a byte from 0x80 up could sign-extend and set the higher
    // bits too.
    number |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  bytes.remove_prefix(4);
  return true;
}

}  // namespace

std::string EncodeHandOver(const std::vector<std::string>& paths) {
  std::string message(kMark);
  PutNumber(message, static_cast<std::uint32_t>(paths.size()));
  for (const std::string& path : paths) {
    PutNumber(message, static_cast<std::uint32_t>(path.size()));
    message += path;
  }
  return message;
}

HandOverDecoding DecodeHandOver(std::string_view bytes) {
  using State = HandOverDecoding::State;
  if (bytes.size() > MAX_HAND_OVER_BYTES) return {State::Invalid, {}};
  // substr stops at the end, so a short arrival is checked against as much of the mark: "KALV" is
  // Incomplete, "KALX" Invalid at once.
  const std::string_view markSeen = bytes.substr(0, kMark.size());
  if (markSeen != kMark.substr(0, markSeen.size())) return {State::Invalid, {}};
  if (bytes.size() < kMark.size()) return {State::Incomplete, {}};
  bytes.remove_prefix(kMark.size());

  std::uint32_t count = 0;
  if (!TakeNumber(bytes, count)) return {State::Incomplete, {}};
  // Each path takes at least its length: a count beyond that is a lie, and
  // must not size anything.
  if (count > MAX_HAND_OVER_BYTES / 4) return {State::Invalid, {}};
  HandOverDecoding decoded;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    if (!TakeNumber(bytes, length)) return {State::Incomplete, {}};
    if (length > MAX_HAND_OVER_BYTES) return {State::Invalid, {}};
    if (bytes.size() < length) return {State::Incomplete, {}};
    const std::string_view path = bytes.substr(0, length);
    if (path.find('\0') != std::string_view::npos) return {State::Invalid, {}};
    decoded.paths.emplace_back(path);
    bytes.remove_prefix(length);
  }
  // A count of zero skips the loop, so 24 bytes, mark and count, are Complete with no paths.
  decoded.state = bytes.empty() ? State::Complete : State::Invalid;
  if (decoded.state == State::Invalid) decoded.paths.clear();
  return decoded;
}

}  // namespace kalvoran
