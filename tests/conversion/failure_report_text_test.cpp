/*
 * Checks the text FailureReportText makes from an exception: its closing period, the message
 * picked from a nested chain, and the fixed wording for exhausted memory.
 */
#include "failure_report_text.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kalvoran {
namespace {

TEST(FailureReport, AppendsPeriodAfterCharactersAboveIt) {
  // The last byte decides: "?" (0x3F) and "7" (0x37) lie above "." (0x2E) and gain a period, while
  // "!" (0x21), ")" (0x29) and the space (0x20) do not. The final "ü" ends in byte 0xBC, which
  // counts as above only when compared unsigned.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Stream-Lesefehler", "Stream-Lesefehler."},
      {"fertig.", "fertig."},
      {"Achtung!", "Achtung!"},
      {"(intern)", "(intern)"},
      {"Wert 7", "Wert 7."},
      {"Frage?", "Frage?."},
      {"Ende ", "Ende "},
      {"", ""},
      {"Gr\u00f6\u00dfe \u00fc", "Gr\u00f6\u00dfe \u00fc."},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(FailureReportText(std::runtime_error(message)), shown) << message;
  }
}

TEST(FailureReport, ShowsTheInnermostNonEmptyMessage) {
  try {
    try {
      throw std::runtime_error("innen");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("au\u00dfen"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureReportText(failure), "innen.");
  }
  try {
    try {
      // An empty inner message falls back to the enclosing one.
      throw std::runtime_error("");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("au\u00dfen"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureReportText(failure), "au\u00dfen.");
  }
}

TEST(FailureReport, OutOfMemoryIsToldInGermanEvenWhenNested) {
  const std::string shown =
      "Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang abzuschlie\u00dfen.";
  EXPECT_EQ(FailureReportText(std::bad_alloc()), shown);
  // std::bad_array_new_length derives from std::bad_alloc, so one handler can cover both.
  EXPECT_EQ(FailureReportText(std::bad_array_new_length()), shown);
  try {
    try {
      throw std::bad_alloc();
    } catch (...) {
      // The outer type hides the bad_alloc, so only unwrapping the chain reveals it.
      std::throw_with_nested(std::runtime_error("au\u00dfen"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureReportText(failure), shown);
  }
}

}  // namespace
}  // namespace kalvoran
