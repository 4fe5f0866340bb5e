/*
 * Turns exceptions into text for the user. A report looks for the innermost nested message and
 * falls back outwards when that is empty.
 */
#include "failure_report.h"

#include <new>

namespace kalvoran {
namespace {

constexpr const char* kOutOfMemory =
    "Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang abzuschlie\u00dfen";

std::string InnermostMessage(const std::exception& failure) {
  // Without a nested exception nothing is thrown and the failure's own message is used; a nested
  // one of a non-standard type is passed over.
  try {
    std::rethrow_if_nested(failure);
  } catch (const std::exception& inner) {
    std::string message = InnermostMessage(inner);
    if (!message.empty()) return message;
  } catch (...) {
  }
  return FailureMessage(failure);
}

}  // namespace

std::string FailureMessage(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return kOutOfMemory;
  return failure.what();
}

std::string WithReportPeriod(std::string text) {
  // "Fehler" gets a period, "Fehler!" does not, as "!" is below ".". The cast makes UTF-8 bytes
  // count as above it.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

std::string FailureReportText(const std::exception& failure) {
  return WithReportPeriod(InnermostMessage(failure));
}

}  // namespace kalvoran
