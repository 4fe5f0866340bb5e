#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "record_formatter.h"

namespace kalvoran::testing {

// Where a layout keeps the two bytes of the group code (0-based).
inline std::size_t GroupCodeOffset(int width) { return width == PD_2009_WIDTH ? 123 : 290; }

// Fills a record of the layout's width in place: letters, a readable article
// number at its start and the group code where the layout keeps it; no CR or
// LF inside.
inline void FillPriceRecord(std::string& record, int width, std::int64_t article,
                            std::string_view group) {
  record.assign(static_cast<std::size_t>(width), ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('A' + i % 26);
  char number[24];
  const int length = std::snprintf(number, sizeof number, "N%lld", static_cast<long long>(article));
  record.replace(1, static_cast<std::size_t>(length), number);
  record.replace(GroupCodeOffset(width), 2, group.substr(0, 2));
}

inline std::string PriceRecord(int width, int article, std::string_view group = "07") {
  std::string record;
  FillPriceRecord(record, width, article, group);
  return record;
}

// A large price file for benchmarks and long tests: records numbered from 0,
// a new group every groupRecords records, cycling through groups codes: up
// to 100 groups the two-digit codes "00", "01", ..., beyond that (at most
// MAX_GENERATED_GROUPS) two symbols of "0-9A-Za-z_-", as a hostile or broken
// file may name them, told apart only where file names keep case.
struct PriceFileShape {
  int width = PD_2012_WIDTH;
  std::int64_t records = 0;
  std::int64_t groupRecords = 1000;
  int groups = 100;
  std::string_view lineEnd = "\r\n";
  // Descriptions as a German wholesaler writes them: an umlaut in each, and
  // a ";" in every fiftieth.
  bool germanText = false;
};

// Where a layout keeps the article description (0-based), and its width.
inline std::size_t DescriptionOffset(int width) { return width == PD_2009_WIDTH ? 14 : 117; }

inline void PutGermanDescription(std::string& record, int width, std::int64_t article) {
  const std::string_view text =
      article % 50 == 49 ? "BREMSBELAG VA; KERAMIK" : "Bremsbel\xE4ge vorn f\xFCr VW Golf";
  record.replace(DescriptionOffset(width), text.size(), text);
}

inline constexpr std::string_view GENERATED_GROUP_SYMBOLS =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-";
inline constexpr int MAX_GENERATED_GROUPS = 64 * 64;

inline void GeneratedGroupCode(std::int64_t code, int groups, char (&group)[2]) {
  if (groups <= 100) {
    group[0] = static_cast<char>('0' + code / 10 % 10);
    group[1] = static_cast<char>('0' + code % 10);
  } else {
    group[0] = GENERATED_GROUP_SYMBOLS[code / 64 % 64];
    group[1] = GENERATED_GROUP_SYMBOLS[code % 64];
  }
}

// Writes the file in blocks of about 1 MiB; false when writing fails.
inline bool WritePriceFile(std::FILE* out, const PriceFileShape& shape) {
  std::string record;
  std::string block;
  char group[2];
  for (std::int64_t i = 0; i < shape.records; ++i) {
    const std::int64_t code = (i / shape.groupRecords) % shape.groups;
    GeneratedGroupCode(code, shape.groups, group);
    FillPriceRecord(record, shape.width, i, {group, 2});
    if (shape.germanText) PutGermanDescription(record, shape.width, i);
    block.append(record).append(shape.lineEnd);
    if (block.size() > (std::size_t{1} << 20)) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) return false;
      block.clear();
    }
  }
  return std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0;
}

}  // namespace kalvoran::testing
