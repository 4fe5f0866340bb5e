#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_formatter.h"

namespace kalvoran::testing {

// A record of the layout's width with a readable article number at its start
// and the group code where the layout keeps it; no CR or LF inside.
inline std::string PriceRecord(int width, int article, std::string_view group = "07") {
  std::string record(static_cast<std::size_t>(width), ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('A' + i % 26);
  std::string number = "N";
  number += std::to_string(article);
  record.replace(1, number.size(), number);
  const std::size_t groupAt = width == PD_2009_WIDTH ? 123 : 290;
  record.replace(groupAt, 2, group.substr(0, 2));
  return record;
}

inline std::string JoinRecords(const std::vector<std::string>& records, std::string_view lineEnd) {
  std::string file;
  for (const auto& record : records) file += record + std::string(lineEnd);
  return file;
}

// count records of one layout, each with its line end.
inline std::string PriceFile(int width, int count, std::string_view lineEnd,
                             std::string_view group = "07") {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) records.push_back(PriceRecord(width, i, group));
  return JoinRecords(records, lineEnd);
}

// The output line the formatter makes of a record.
inline std::string Formatted(std::string_view record, bool cent2Euro = false) {
  std::string hwg;
  std::string out;
  const auto width =
      static_cast<std::int32_t>(record.size() >= PD_2012_WIDTH ? PD_2012_WIDTH : PD_2009_WIDTH);
  FormatDataline(cent2Euro, width, 2, record, hwg, out);
  return out;
}

}  // namespace kalvoran::testing
