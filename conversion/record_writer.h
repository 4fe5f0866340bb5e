#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "price_file_probe.h"
#include "record_formatter.h"
#include "target_routing.h"
#include "zielformat.h"

namespace kalvoran {

// Turns each record into its line in the target file that the routing
// names. A complete record is formatted straight into that file's buffer,
// saving a copy of every line; a record cut short takes the general path
// through a reused string.
class RecordWriter final {
 public:
  RecordWriter(const TZielformat& format, const ProbeResult& layout, TargetRouting& routing,
               ConversionLog& log);

  // False when the record was rejected (and logged); the input then ends.
  // Throws ConversionError when a target file fails. Inline for a complete
  // record, whose group code is read before its line is made, so that the
  // line lands in its own file's buffer at once, also at a change of group.
  bool Write(std::string_view record) {
    if (record.size() >= complete_.width && complete_.place != nullptr) {
      TargetFile& target =
          routing_.TargetFor(record.substr(complete_.groupCodeOffset, GROUP_CODE_LENGTH));
      if (char* space = target.LineSpace(MAX_LINE_LENGTH)) {
        target.CommitLine(complete_.place(record.data(), space), format_.sOutZeilenEnde);
        routing_.CountLine();
        ++lines_;
        return true;
      }
    }
    return WriteThroughString(record);
  }

  // Lines written for this input, over all its target files.
  std::int64_t Lines() const { return lines_; }

 private:
  bool WriteThroughString(std::string_view record);

  const TZielformat& format_;
  const ProbeResult& layout_;
  TargetRouting& routing_;
  ConversionLog& log_;
  const CompleteRecordLayout complete_;
  std::string sHWG_;
  std::string outString_;
  std::int64_t lines_ = 0;
};

}  // namespace kalvoran
