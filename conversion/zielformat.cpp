/*
 * Ansi hands the header back byte for byte; the UTF-8 encodings convert it from Windows-1252,
 * behind the mark if wanted.
 */
#include "zielformat.h"

#include "cp1252.h"

namespace kalvoran {

std::string HeaderLineOf(const TZielformat& format, std::string_view FormatString) {
  if (format.Kodierung == TKodierung::Ansi) return std::string(FormatString);
  std::string header = format.Kodierung == TKodierung::Utf8Bom ? "\xEF\xBB\xBF" : "";
  AppendCp1252AsUtf8(header, FormatString);
  return header;
}

}  // namespace kalvoran
