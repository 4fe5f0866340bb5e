#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "price_file_probe.h"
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
  // Throws ConversionError when a target file fails.
  bool Write(std::string_view record);

  // Lines written for this input, over all its target files.
  std::int64_t Lines() const { return lines_; }

 private:
  bool WriteInPlace(std::string_view record);

  const TZielformat& format_;
  const ProbeResult& layout_;
  TargetRouting& routing_;
  ConversionLog& log_;
  std::string sHWG_;
  std::string outString_;
  std::int64_t lines_ = 0;
};

}  // namespace kalvoran
