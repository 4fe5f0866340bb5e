#pragma once

#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kalvoran {

// The log as one text for assistive technology: lines joined by "\n",
// counted in UTF-16 units. Keeps where each line starts, worked out from the
// stored UTF-8 without decoding it, and only up to the lines asked about:
// nothing is counted until someone asks.
class LogTextOffsets final {
 public:
  using LineSource = std::function<std::string_view(int line)>;

  explicit LogTextOffsets(LineSource line) : line_(std::move(line)) {}

  struct Position {
    int line = 0;
    int column = 0;
  };

  // Offsets for a log of lineCount lines; lines are only ever appended.
  qint64 Length(int lineCount);
  qint64 LineStart(int line);
  int LineLength(int line) const;
  qint64 OffsetOf(Position position, int lineCount);
  Position PositionOf(qint64 offset, int lineCount);

  static int Utf16Length(std::string_view utf8);

 private:
  void CountUpTo(int lineCount);

  LineSource line_;
  // Where each counted line starts, and where the next one would.
  std::vector<qint64> starts_{0};
};

}  // namespace kalvoran
