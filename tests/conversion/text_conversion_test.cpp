/*
 * Pins down how Windows-1252 bytes become UTF-8 and how a caught exception becomes the text of a
 * failure report. The tests share no state. The report cases go from plain messages through nested
 * exceptions to memory shortage, which overrides the wording of any exception around it.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "cp1252_text.h"
#include "failure_report.h"

namespace kalvoran {
namespace {

using testing::Cp1252ToUtf8;

TEST(Cp1252, DecodesEveryByteToOneCharacter) {
  // The literal is split because a hex escape takes every hex digit after it, and the c of "ck" is
  // one.
  EXPECT_EQ(Cp1252ToUtf8("Kartonst\xFC"
                         "ck"),
            "Kartonst\u00fcck");
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xA0\xFF"), "\u20ac\u0178\u00a0\u00ff");
  EXPECT_EQ(Cp1252ToUtf8("\x81\x8D"), "\u0081\u008d");  // undefined: kept as controls
  EXPECT_EQ(Cp1252ToUtf8("a\r\n"), "a\r\n");
}

// A period is added when the last byte is above '.' (0x2E): '7' (0x37) and '?' (0x3F) get one, '!'
// (0x21), ')' (0x29) and a space do not. The final byte of a UTF-8 umlaut counts as above, so it
// must be compared as unsigned.
TEST(FailureReport, AppendsPeriodAfterCharactersAboveIt) {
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
      // Captures the exception being handled, so it has to be called inside the catch block.
      std::throw_with_nested(std::runtime_error("au\u00dfen"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureReportText(failure), "innen.");
  }
  try {
    try {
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
  EXPECT_EQ(FailureReportText(std::bad_array_new_length()), shown);
  try {
    try {
      throw std::bad_alloc();
    } catch (...) {
      std::throw_with_nested(std::runtime_error("au\u00dfen"));
    }
  } catch (const std::exception& failure) {
    EXPECT_EQ(FailureReportText(failure), shown);
  }
}

}  // namespace
}  // namespace kalvoran
