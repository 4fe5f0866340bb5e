#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// How the target files' bytes are written: as the price file holds them, or
// every Windows-1252 character as UTF-8, with or without a byte-order mark.
enum class TKodierung { Ansi, Utf8, Utf8Bom };

// The settings of one run, taken once at its start: by the window from its
// menu, by the driver from its options.
struct TZielformat {
  std::string_view DateiSuffix;     // ".csv", ".txt" or ".xlsx"
  std::string_view sOutZeilenEnde;  // one of the line-end constants; empty: none chosen
  bool Cent2Euro = false;
  bool SplittHWG = false;
  TKodierung Kodierung = TKodierung::Ansi;
  // Fields that hold the separator, a quote, CR or LF go into quotes, as
  // importers read them back whole.
  bool FelderQuoten = false;
};

// A target file's first bytes: the byte-order mark where the encoding has
// one, then the header line in that encoding, without line end.
std::string HeaderLineOf(const TZielformat& format, std::string_view FormatString);

// Targets are Excel workbooks rather than semicolon-separated text.
inline bool WritesWorkbooks(const TZielformat& format) { return format.DateiSuffix == ".xlsx"; }

}  // namespace kalvoran
