// Writes a deterministic PD 2009 or PD 2012 price file for benchmarks:
//   generate_price_file pd2012|pd2009 RECORDS [GROUP_RECORDS] > FILE
// CR LF line ends; the product group changes every GROUP_RECORDS records
// (default 1000; 1 gives a file sorted by article and not by group).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: generate_price_file pd2012|pd2009 RECORDS [GROUP_RECORDS]\n", stderr);
    return 2;
  }
  const std::string_view layout = argv[1];
  const int width = layout == "pd2009" ? 166 : layout == "pd2012" ? 295 : 0;
  const long long records = std::atoll(argv[2]);
  const long long groupRecords = argc == 4 ? std::atoll(argv[3]) : 1000;
  if (width == 0 || records < 0 || groupRecords < 1) return 2;

  std::string record(static_cast<std::size_t>(width) + 2, ' ');
  record[width] = '\r';
  record[width + 1] = '\n';
  const std::size_t groupAt = width == 166 ? 123 : 290;
  std::string block;
  for (long long i = 0; i < records; ++i) {
    // Article numbers count up; a new product group every groupRecords.
    const std::string article = std::to_string(1000000000LL + i);
    for (int p = 0; p < width; ++p) record[p] = static_cast<char>('A' + (p + i) % 26);
    record.replace(1, article.size(), article);
    const long long group = i / groupRecords;
    record[groupAt] = static_cast<char>('0' + (group / 10) % 10);
    record[groupAt + 1] = static_cast<char>('0' + group % 10);
    block += record;
    if (block.size() > (1u << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
