// Writes a deterministic PD 2009 or PD 2012 price file for benchmarks:
//   generate_price_file pd2012|pd2009 RECORDS > FILE     (CR LF line ends)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: generate_price_file pd2012|pd2009 RECORDS\n", stderr);
    return 2;
  }
  const std::string_view layout = argv[1];
  const int width = layout == "pd2009" ? 166 : layout == "pd2012" ? 295 : 0;
  const long long records = std::atoll(argv[2]);
  if (width == 0 || records < 0) return 2;

  std::string record(static_cast<std::size_t>(width) + 2, ' ');
  record[width] = '\r';
  record[width + 1] = '\n';
  const std::size_t groupAt = width == 166 ? 123 : 290;
  std::string block;
  for (long long i = 0; i < records; ++i) {
    // Article numbers count up; a new product group every 1000 records.
    const std::string article = std::to_string(1000000000LL + i);
    for (int p = 0; p < width; ++p) record[p] = static_cast<char>('A' + (p + i) % 26);
    record.replace(1, article.size(), article);
    record[groupAt] = static_cast<char>('0' + (i / 10000) % 10);
    record[groupAt + 1] = static_cast<char>('0' + (i / 1000) % 10);
    block += record;
    if (block.size() > (1u << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
