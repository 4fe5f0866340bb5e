/*
 * Tells which of two fixed-width layouts a price file has by looking for a line end right behind
 * its first record, at an offset equal to the layout's width. The narrower layout is tried first,
 * and the first hit settles both width and line end; the fields are not looked at. Log text, log
 * event and layout name then follow from the outcome.
 */
#include "price_file_probe.h"

#include <array>

namespace kalvoran {
namespace {

// Two-character line ends come first at each position, so CR followed by LF
// is always CR LF and a lone CR or LF is found only when the next byte is not
// its partner.
constexpr std::array<std::string_view, 4> kLineEndsInTestOrder{LFCR, CRLF, LF, CR};

// The view returned is the matching constant's, not a piece of probe, so a result does not depend
// on the caller's buffer.
std::string_view LineEndAt(std::string_view probe, std::size_t offset) {
  for (const std::string_view lineEnd : kLineEndsInTestOrder) {
    if (probe.substr(offset, lineEnd.size()) == lineEnd) return lineEnd;
  }
  return {};
}

ProbeResult Accept(ProbeOutcome outcome, std::int32_t width, std::string_view lineEnd) {
  return ProbeResult{outcome, width, lineEnd};
}

ProbeResult Reject(ProbeOutcome outcome, std::int32_t width) {
  return ProbeResult{outcome, width, {}};
}

}  // namespace

ProbeResult ProbePriceFile(std::string_view firstBytes) {
  // Past this check both offsets lie inside the probe, with two bytes left behind the wider
  // record.
  if (firstBytes.size() < PROBE_LENGTH) return Reject(ProbeOutcome::ShortFile, 0);
  const std::string_view probe = firstBytes.substr(0, PROBE_LENGTH);

  if (const auto lineEnd = LineEndAt(probe, PD_2009_WIDTH); !lineEnd.empty()) {
    return Accept(ProbeOutcome::PD2009, PD_2009_WIDTH, lineEnd);
  }
  if (const auto lineEnd = LineEndAt(probe, PD_2012_WIDTH); !lineEnd.empty()) {
    return Accept(ProbeOutcome::PD2012, PD_2012_WIDTH, lineEnd);
  }
  // The width is merely the last one tried; the outcome and the empty line end mark the rejection.
  return Reject(ProbeOutcome::NoLineEnd, PD_2012_WIDTH);
}

std::string ProbeLogLine(const ProbeResult& result, std::string_view InFilename) {
  const std::string path(InFilename);
  switch (result.outcome) {
    case ProbeOutcome::ShortFile:
      return "\"" + path + "\" ist keine Preisdatei";
    case ProbeOutcome::NoLineEnd:
      return "Datenzeilen von Datei \"" + path + "\" haben kein g\u00fcltiges Format!";
    case ProbeOutcome::PD2009:
    case ProbeOutcome::PD2012:
      return "Datei Format von \"" + path + "\" ist " + std::string(LayoutName(result)) + ".";
  }
  return {};
}

// Must stay in step with ProbeLogLine, which words the same outcomes.
LogEvent ProbeLogEvent(const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::ShortFile:
      return LogEvent::NotPriceFile;
    case ProbeOutcome::NoLineEnd:
      return LogEvent::NoValidFormat;
    case ProbeOutcome::PD2009:
    case ProbeOutcome::PD2012:
      return LogEvent::Layout;
  }
  return LogEvent::NotPriceFile;
}

std::string_view LayoutName(const ProbeResult& result) {
  switch (result.outcome) {
    case ProbeOutcome::PD2009:
      return "PD 2009";
    case ProbeOutcome::PD2012:
      return "PD 2012";
    default:
      return {};
  }
}

}  // namespace kalvoran
