#pragma once

#include <optional>
#include <string_view>

#include "conversion_host.h"

namespace kalvoran {

// The settings of one run, read once from the check marks at its start.
struct TZielformat {
  std::string_view DateiSuffix;     // ".csv" or ".txt"
  std::string_view sOutZeilenEnde;  // one of the line-end constants
  bool Cent2Euro = false;
  bool SplittHWG = false;
};

// Nothing when no line end is checked; the run must not start then.
std::optional<TZielformat> ReadZielformat(const ConversionHost& host);

}  // namespace kalvoran
