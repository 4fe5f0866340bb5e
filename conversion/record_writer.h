#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "input_file.h"
#include "price_file_probe.h"
#include "record_formatter.h"
#include "record_scan.h"
#include "target_routing.h"
#include "zielformat.h"

namespace kalvoran {

// The records of one input whose columns an importer would split, told
// once the input is done; only counted while fields stay unquoted.
struct SplitColumns {
  std::int64_t records = 0;
  std::int64_t firstRecord = 0;  // counted from 1
  std::size_t firstColumn = 0;   // counted from 0
};

// Turns each record into its line in the target file that the routing
// names. A complete record is formatted straight into that file's buffer,
// saving a copy of every line; a record cut short takes the general path
// through a reused string. A record whose bytes need no shaping (the
// common case: ASCII without separators or quotes) takes the fast path
// whatever the shape.
class RecordWriter final {
 public:
  // The records come from input, whose blocks are looked at in advance
  // for what the warning about split columns needs.
  RecordWriter(const TZielformat& format, const ProbeResult& layout, InputFile& input,
               TargetRouting& routing, ConversionLog& log);

  // False when the record was rejected (and logged); the input then ends.
  // Throws ConversionError when a target file fails. Inline for a complete
  // record, whose group code is read before its line is made, so that the
  // line lands in its own file's buffer at once, also at a change of group.
  bool Write(std::string_view record) {
    if (record.size() >= complete_.width && complete_.place != nullptr) {
      TargetFile& target =
          routing_.TargetFor(record.substr(complete_.groupCodeOffset, GROUP_CODE_LENGTH));
      if (char* space = target.LineSpace(lineRoom_)) {
        const unsigned marks = shapedMarks_ != 0 ? scan_->shaped(record.data(), highWords_)
                               : input_.BufferMayHoldSplitBytes() ? scan_->plain(record.data())
                                                                  : RECORD_CLEAN;
        const std::size_t length = (marks & shapedMarks_) == 0
                                       ? complete_.place(record.data(), space)
                                       : PlaceShaped(record.data(), marks, space);
        if ((marks & splitMarks_) != 0) NoteSplitColumns(record);
        target.CommitLine(length, format_.sOutZeilenEnde);
        routing_.CountLine();
        ++lines_;
        return true;
      }
    }
    return WriteThroughString(record);
  }

  // Records so far whose unquoted fields an importer would split.
  const SplitColumns& SplitOnImport() const { return split_; }

 private:
  bool WriteThroughString(std::string_view record);
  // The quoted bytes are looked for only in a record that has some.
  std::size_t PlaceShaped(const char* record, unsigned marks, char* space) {
    const std::uint64_t* quoted = nullptr;
    if ((marks & shapedMarks_ & RECORD_SPLIT_BYTES) != 0) {
      FindQuotedBytes(record, complete_.width, quoteWords_);
      quoted = quoteWords_;
    }
    return complete_.placeShaped(record, space, highWords_, quoted);
  }
  void NoteSplitColumns(std::string_view record);

  const TZielformat& format_;
  const ProbeResult& layout_;
  const InputFile& input_;
  TargetRouting& routing_;
  ConversionLog& log_;
  const CompleteRecordLayout complete_;
  const RecordScan* const scan_;  // for complete records of a known width
  const LineShape shape_;
  // The marks that send a record past the fast path, and those that make
  // it a candidate for the warning about split columns.
  const unsigned shapedMarks_;
  const unsigned splitMarks_;
  const std::size_t lineRoom_;
  std::string sHWG_;
  std::string outString_;
  // Where a record's bytes from 0x80 on stand, and its bytes that need
  // quotes.
  RecordBits highWords_{};
  RecordBits quoteWords_{};
  std::int64_t lines_ = 0;
  SplitColumns split_;
};

}  // namespace kalvoran
