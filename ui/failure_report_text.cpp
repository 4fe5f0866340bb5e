/*
 * Takes the deepest message that is not empty from a chain of nested exceptions and ends it with a
 * period.
 */
#include "failure_report_text.h"

#include "failure_line.h"

namespace kalvoran {
namespace {

std::string InnermostMessage(const std::exception& failure) {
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

std::string WithReportPeriod(std::string text) {
  // Unsigned, so that a UTF-8 byte such as 0xA4 counts as 164, above '.' (46), and not as
  // negative.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

std::string FailureReportText(const std::exception& failure) {
  return WithReportPeriod(InnermostMessage(failure));
}

}  // namespace kalvoran
