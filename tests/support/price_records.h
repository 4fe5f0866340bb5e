#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "price_file_generator.h"
#include "record_formatter.h"

namespace kalvoran::testing {

inline std::string JoinRecords(const std::vector<std::string>& records, std::string_view lineEnd) {
  std::string file;
  for (const auto& record : records) file += record + std::string(lineEnd);
  return file;
}

// The first count records of one layout.
inline std::vector<std::string> PriceRecords(int width, int count, std::string_view group = "07") {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) records.push_back(PriceRecord(width, i, group));
  return records;
}

// count records of one layout, each with its line end.
inline std::string PriceFile(int width, int count, std::string_view lineEnd,
                             std::string_view group = "07") {
  return JoinRecords(PriceRecords(width, count, group), lineEnd);
}

// The output line the formatter makes of a record.
inline std::string Formatted(std::string_view record, bool cent2Euro = false) {
  std::string hwg;
  std::string out;
  const auto width =
      static_cast<std::int32_t>(record.size() >= PD_2012_WIDTH ? PD_2012_WIDTH : PD_2009_WIDTH);
  FormatDataline(cent2Euro, width, record, hwg, out);
  return out;
}

}  // namespace kalvoran::testing
