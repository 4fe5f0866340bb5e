// Nanoseconds per record for the formatter alone, both layouts.
#include <benchmark/benchmark.h>

#include <string>

#include "record_formatter.h"

namespace {

// Digits repeat by position, so a width of 12 would give "012345678901" and then CR LF; the result
// is width + 2 bytes long.
std::string Record(int width) {
  std::string record(static_cast<std::size_t>(width), ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('0' + i % 10);
  return record + "\r\n";
}

void FormatRecord(benchmark::State& state, int width, bool cent2Euro) {
  const std::string record = Record(width);
  // Both strings live outside the loop, so every pass hands the formatter the same two objects,
  // with whatever the pass before left in them.
  std::string hwg;
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kalvoran::FormatDataline(cent2Euro, width, record, hwg, out));
    benchmark::DoNotOptimize(out.data());
  }
  // The line end counts as well, so each iteration adds width + 2 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(record.size()));
}

// The copy of a record's bytes that any conversion needs at least.
void CopyRecord(benchmark::State& state) {
  const std::string record = Record(kalvoran::PD_2012_WIDTH);
  std::string out;
  for (auto _ : state) {
    // The string keeps its capacity between passes, so after the first one this times the copy
    // without an allocation.
    out.assign(record);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(CopyRecord);
BENCHMARK_CAPTURE(FormatRecord, PD2009, kalvoran::PD_2009_WIDTH, false);
BENCHMARK_CAPTURE(FormatRecord, PD2009_Euro, kalvoran::PD_2009_WIDTH, true);
BENCHMARK_CAPTURE(FormatRecord, PD2012, kalvoran::PD_2012_WIDTH, false);

}  // namespace

BENCHMARK_MAIN();
