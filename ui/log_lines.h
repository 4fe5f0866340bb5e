#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_block.h"

namespace kalvoran {

// The text of the log, line by line, in UTF-8. A line whose text was stored
// a short while before shares that text: a split run logs the same two lines
// about a group file at every change of group, hundreds of thousands of
// times, and would otherwise fill memory with copies. Texts are packed into
// large chunks that are never moved, with the end of each text in its chunk,
// so a line costs four bytes and a new text its bytes and four more, and
// appending never copies what is already there. The first chunk is in small
// pages, so a short log takes only what it holds; a log that fills it is a
// long one, and its further chunks are huge pages where the system offers
// them, so that it does not pay a page fault for every few dozen lines it
// grows by.
class LogLines final {
 public:
  static constexpr std::size_t CHUNK_BYTES = LargeBlock::GRANULE;
  // How many texts stored recently are looked up for a new line, by a hash
  // of its bytes: a cache, not an index of every text, so that a log of
  // distinct lines costs no more to grow. A line's hash picks a set of a
  // few, so that two texts of one hash do not keep pushing each other out.
  static constexpr std::size_t RECENT_TEXTS = 4096;
  static constexpr std::size_t RECENT_WAYS = 4;
  // Longer lines are rare; they are stored without looking for their text.
  static constexpr std::size_t LONGEST_SHARED = 512;

  // Returns the number of the line's text, for AppendText.
  std::uint32_t Append(std::string_view line);
  // One more line with a text stored before.
  void AppendText(std::uint32_t text) { lineTexts_.push_back(text); }

  std::size_t Count() const { return lineTexts_.size(); }
  std::string_view Line(std::size_t index) const { return Text(lineTexts_[index]); }
  // The bytes of text held, each shared text once.
  std::size_t TextBytes() const;

 private:
  struct Chunk {
    LargeBlock bytes;
    std::size_t used = 0;
    std::size_t firstText = 0;
  };

  // The new text's number and where its bytes now are.
  std::pair<std::uint32_t, const char*> Store(std::string_view text);
  std::string_view Text(std::size_t text) const;
  static bool Fits(const Chunk& chunk, std::size_t bytes);
  const Chunk& ChunkOf(std::size_t text) const;

  std::vector<Chunk> chunks_;
  // Where each text ends in its chunk; it starts where the one before ends,
  // or at the chunk's start.
  std::deque<std::uint32_t> ends_;
  std::deque<std::uint32_t> lineTexts_;  // for each line, its text
  // A recently stored text: where its bytes are (chunks never move), its
  // number, and the high bits of its hash, compared before the bytes are.
  struct Recent {
    const char* bytes = nullptr;  // nullptr for none
    std::uint32_t size = 0;
    std::uint32_t tag = 0;
    std::uint32_t text = 0;
  };
  using RecentSet = std::array<Recent, RECENT_WAYS>;  // the last used first
  std::array<RecentSet, RECENT_TEXTS / RECENT_WAYS> recent_{};
};

}  // namespace kalvoran
