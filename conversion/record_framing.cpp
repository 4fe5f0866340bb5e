#include "record_framing.h"

#include <algorithm>

namespace kalvoran {
namespace {

// What may follow the last whole record at the end of the file: line-end
// bytes and the end-of-file mark that old DOS tools append.
bool OnlyFileEndBytes(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c == '\r' || c == '\n' || c == '\x1A'; });
}

}  // namespace

RecordFraming::RecordFraming(InputFile& input, const ProbeResult& layout)
    : input_(input),
      width_(static_cast<std::size_t>(layout.DateiFormatLaenge)),
      length_(width_ + static_cast<std::size_t>(layout.ZeilenEndeLaenge())) {
  const auto InZeilenLaenge = static_cast<std::int64_t>(length_);
  wholeRecords_ = input_.Size() / InZeilenLaenge;
  tailLength_ = input_.Size() % InZeilenLaenge;
}

std::string_view RecordFraming::CheckedWholeRecord(bool last) {
  // Peeked as one, so that the record's view outlives the look at the rest.
  const std::size_t seen = last ? length_ + static_cast<std::size_t>(tailLength_) : length_;
  const std::string_view bytes = input_.Peek(seen);
  // A file cut short meanwhile fails in Next as a read error.
  if (bytes.size() == seen && !LineEndInSlot(bytes) &&
      !(last && OnlyFileEndBytes(bytes.substr(width_)))) {
    return {};
  }
  return input_.Next(length_);
}

std::string_view RecordFraming::PeekRecord() { return input_.Peek(length_); }

RecordFraming::Tail RecordFraming::ReadTail() {
  const std::string_view tail = input_.Next(static_cast<std::size_t>(tailLength_));
  if (tail.size() >= width_ && OnlyFileEndBytes(tail.substr(width_))) {
    return {Tail::Kind::Record, tail.substr(0, width_)};
  }
  return {OnlyFileEndBytes(tail) ? Tail::Kind::LineEnds : Tail::Kind::Damage, {}};
}

}  // namespace kalvoran
