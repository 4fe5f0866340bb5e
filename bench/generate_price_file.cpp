// Writes a deterministic PD 2009 or PD 2012 price file for benchmarks:
//   generate_price_file [--german] pd2012|pd2009 RECORDS [GROUP_RECORDS [GROUPS]] > FILE
// CR LF line ends; --german puts an umlaut into every description and a ";"
// into every fiftieth; the product group changes every GROUP_RECORDS records
// (default 1000; 1 gives a file sorted by article and not by group), cycling
// through GROUPS codes (default 100, two digits; at most 4,096, two symbols
// beyond 100).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "price_file_generator.h"

int main(int argc, char** argv) {
  kalvoran::testing::PriceFileShape shape;
  if (argc > 1 && std::string_view(argv[1]) == "--german") {
    shape.germanText = true;
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 5) {
    std::fputs(
        "usage: generate_price_file [--german] pd2012|pd2009 RECORDS [GROUP_RECORDS [GROUPS]]\n",
        stderr);
    return 2;
  }
  const std::string_view layout = argv[1];
  shape.width = layout == "pd2009"   ? kalvoran::PD_2009_WIDTH
                : layout == "pd2012" ? kalvoran::PD_2012_WIDTH
                                     : 0;
  shape.records = std::atoll(argv[2]);
  if (argc >= 4) shape.groupRecords = std::atoll(argv[3]);
  if (argc == 5) shape.groups = std::atoi(argv[4]);
  if (shape.width == 0 || shape.records < 0 || shape.groupRecords < 1 || shape.groups < 1 ||
      shape.groups > kalvoran::testing::MAX_GENERATED_GROUPS) {
    return 2;
  }
  return kalvoran::testing::WritePriceFile(stdout, shape) ? 0 : 1;
}
