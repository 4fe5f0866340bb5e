// Split mode at its worst, a change of product group at every record, against
// the same file converted without split, in the same run:
//   split_mode_bench [RECORDS] [ROUNDS] [GROUPS]
// (default 1,000,000 records, 5 rounds, 50 groups). A PD 2012 file (CR LF)
// with GROUPS groups interleaved record by record is
// written to a temporary folder; each round converts it once with and once
// without split through the conversion run with an observer that only counts
// its log lines. Prints the medians and the median ratio split / without split.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_run.h"
#include "line_ends.h"
#include "price_file_generator.h"

namespace {

namespace fs = std::filesystem;
using namespace kalvoran;

// Counts the run's log lines and keeps the target folder.
class CountingObserver final : public RunObserver, public TargetFolder {
 public:
  void Log(const LogEntry& entry) override {
    ++lines;
    last = entry.text;
  }
  bool Tick() override { return false; }
  const std::string& ZielVerzeichnis() const override { return directory_; }
  void SetZielVerzeichnis(const std::string& directory) override { directory_ = directory; }

  long lines = 0;
  std::string last;

 private:
  std::string directory_;
};

void WritePriceFile(const fs::path& path, long records, int groups) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  testing::PriceFileShape shape;
  shape.records = records;
  shape.groupRecords = 1;
  shape.groups = groups;
  if (file == nullptr || !testing::WritePriceFile(file, shape)) std::exit(1);
  std::fclose(file);
}

// Seconds for one drop of the file; the targets are removed afterwards.
double Convert(const fs::path& input, const fs::path& targets, bool split) {
  CountingObserver observer;
  observer.SetZielVerzeichnis(targets.string() + "/");
  TZielformat format{".csv", CRLF};
  format.SplittHWG = split;
  const std::vector<std::string> files{input.string()};
  const auto start = std::chrono::steady_clock::now();
  ConvertPaths(format, observer, files, observer);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (observer.last != "Job done!") {
    std::fprintf(stderr, "the run failed: %s\n", observer.last.c_str());
    std::exit(1);
  }
  for (const auto& entry : fs::directory_iterator(targets)) fs::remove(entry);
  return took.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const int groups = argc > 3 ? std::atoi(argv[3]) : 50;
  if (records <= 0 || rounds <= 0 || groups <= 0 || groups > testing::MAX_GENERATED_GROUPS)
    return 2;

  std::string pattern = (fs::temp_directory_path() / "kalvoran-split-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path work = pattern;
  const fs::path input = work / "PD2012.DAT";
  const fs::path targets = work / "out";
  fs::create_directory(targets);
  WritePriceFile(input, records, groups);
  Convert(input, targets, false);  // warm cache

  std::vector<double> plain;
  std::vector<double> split;
  std::vector<double> ratios;
  for (int round = 1; round <= rounds; ++round) {
    plain.push_back(Convert(input, targets, false));
    split.push_back(Convert(input, targets, true));
    ratios.push_back(split.back() / plain.back());
    std::printf("round %d: without split %.3f s, split %.3f s\n", round, plain.back(),
                split.back());
  }
  fs::remove_all(work);

  std::printf("records: %ld PD 2012, %d groups interleaved; rounds: %d\n", records, groups, rounds);
  std::printf("median seconds: without split %.3f, split with a change at every record %.3f\n",
              Median(plain), Median(split));
  std::printf("median ratio split / without split: %.2f\n", Median(ratios));
  return 0;
}
