#pragma once

#include <optional>
#include <string_view>

#include "conversion_host.h"

namespace kalvoran {

// The settings of one run, read once from the check marks at its start.
struct TZielformat {
  std::string_view DateiSuffix;     // ".csv", ".txt" or ".xlsx"
  std::string_view sOutZeilenEnde;  // one of the line-end constants
  bool Cent2Euro = false;
  bool SplittHWG = false;
};

// Targets are Excel workbooks rather than semicolon-separated text.
inline bool WritesWorkbooks(const TZielformat& format) { return format.DateiSuffix == ".xlsx"; }

// Nothing when no line end is checked; the run must not start then.
std::optional<TZielformat> ReadZielformat(const ConversionHost& host);

}  // namespace kalvoran
