#pragma once

#include <cstdint>
#include <string_view>

#include "input_file.h"
#include "price_file_probe.h"

namespace kalvoran {

// Cuts an accepted price file into records: whole records of the layout's
// width, each followed by a line end, and the bytes left after the last
// whole one. Checks the slot of every line end, so that a record shifted by
// a missing or extra byte is caught where it starts.
class RecordFraming final {
 public:
  RecordFraming(InputFile& input, const ProbeResult& layout);

  std::int64_t WholeRecords() const { return wholeRecords_; }
  std::int64_t TailLength() const { return tailLength_; }

  // The next record with its line end; an empty view, with nothing consumed,
  // when the bytes where its line end belongs show that the records from
  // here on are shifted. The last whole record may instead be followed by
  // nothing but line ends and end-of-file marks.
  std::string_view NextWholeRecord(bool last) {
    // Inline for the common record: buffered, its line end in its slot.
    if (!last) {
      const std::string_view bytes = input_.Peek(length_);
      if (bytes.size() == length_ && LineEndInSlot(bytes)) return input_.Next(length_);
    }
    return CheckedWholeRecord(last);
  }

  // What stands where the next record should be, for the log.
  std::string_view PeekRecord();

  struct Tail {
    enum class Kind {
      Record,    // a last record whose line end is cut or an end-of-file mark
      LineEnds,  // an empty last line or an end-of-file mark alone
      Damage,    // anything else: no complete record
    };
    Kind kind;
    std::string_view record;  // without line end, for Kind::Record
  };
  // The bytes after the last whole record; call only when TailLength() > 0.
  Tail ReadTail();

 private:
  // Only CR and LF, in any order, may stand where a record's line end
  // belongs without shifting any record. Compared byte by byte: a search of
  // the set (find_first_not_of) costs two library calls a record.
  bool LineEndInSlot(std::string_view record) const {
    for (std::size_t i = width_; i < length_; ++i) {
      if (record[i] != '\r' && record[i] != '\n') return false;
    }
    return true;
  }
  std::string_view CheckedWholeRecord(bool last);

  InputFile& input_;
  const std::size_t width_;
  const std::size_t length_;  // with the line end
  std::int64_t wholeRecords_;
  std::int64_t tailLength_;
};

}  // namespace kalvoran
