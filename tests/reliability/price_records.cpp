/*
 * Builds fixed-width price records whose bytes follow from their number, and moves test files to
 * and from disk in binary mode, so that CR and LF arrive unchanged. Temporary directories live as
 * long as the object that made them.
 */
#include "price_records.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kalvoran::testing {
namespace {

std::string NumberedRecord(std::int64_t number, std::size_t width, std::size_t groupOffset,
                           std::string_view groupCode) {
  std::string record(width, ' ');
  for (std::size_t i = 0; i < width; ++i) {
    // Shifts the letters by 7 per record, so neighbours differ outside the number too: record 0
    // starts with A, record 1 with H.
    record[i] = static_cast<char>('A' + (static_cast<std::size_t>(number) * 7 + i) % 26);
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%012lld", static_cast<long long>(number));
  // Keeps the record's width only for numbers of at most 12 characters.
  record.replace(1, 12, digits);
  record.replace(groupOffset, groupCode.size(), groupCode);
  return record;
}

}  // namespace

std::string Pd2012Record(std::int64_t number, std::string_view groupCode) {
  return NumberedRecord(number, 295, 290, groupCode);
}

std::string Pd2009Record(std::int64_t number, std::string_view groupCode) {
  return NumberedRecord(number, 166, 123, groupCode);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kalvoran-XXXXXX").string();
  // Replaces the X's inside pattern itself, so path_ is taken from it afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kalvoran::testing
