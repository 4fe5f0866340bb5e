#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_ends.h"
#include "log_entry.h"
#include "record_formatter.h"

namespace kalvoran {

// The longest record of either layout followed by the longer line end.
inline constexpr std::size_t PROBE_LENGTH = PD_2012_WIDTH + CRLF.size();

enum class ProbeOutcome { ShortFile, NoLineEnd, PD2009, PD2012 };

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::ShortFile;
  std::int32_t DateiFormatLaenge = 0;
  std::string_view sZeilenEnde;  // one of the line-end constants; empty for a rejection

  bool Accepted() const {
    return outcome == ProbeOutcome::PD2009 || outcome == ProbeOutcome::PD2012;
  }
  std::int32_t ZeilenEndeLaenge() const { return static_cast<std::int32_t>(sZeilenEnde.size()); }
  // The layout's column header line; empty for a rejection.
  std::string_view FormatString() const {
    if (!Accepted()) return {};
    return outcome == ProbeOutcome::PD2009 ? PD_2009_HEADER : PD_2012_HEADER;
  }
};

// Decides layout and line end from the first bytes of a price file; give it
// the first PROBE_LENGTH bytes, or all of a shorter file.
ProbeResult ProbePriceFile(std::string_view firstBytes);

// The one log line that names the layout found or says why the file was
// rejected. InFilename is the path as dropped, UTF-8.
std::string ProbeLogLine(const ProbeResult& result, std::string_view InFilename);

// What that line says, and the layout it names (empty for a rejection).
LogEvent ProbeLogEvent(const ProbeResult& result);
std::string_view LayoutName(const ProbeResult& result);

}  // namespace kalvoran
