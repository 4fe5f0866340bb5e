#include "zielformat.h"

#include "cp1252.h"
#include "line_ends.h"

namespace kalvoran {

std::optional<TZielformat> ReadZielformat(const ConversionHost& host) {
  TZielformat format;
  // ".csv" wins over every other entry, as it always has over ".txt".
  if (host.IsChecked(SettingEntry::mi_CSV)) {
    format.DateiSuffix = ".csv";
  } else if (host.IsChecked(SettingEntry::mi_XLSX)) {
    format.DateiSuffix = ".xlsx";
  } else {
    format.DateiSuffix = ".txt";
  }
  // Several checked entries cannot come from the menu; the order decides then.
  if (host.IsChecked(SettingEntry::mi_CRLF)) {
    format.sOutZeilenEnde = CRLF;
  } else if (host.IsChecked(SettingEntry::mi_LF)) {
    format.sOutZeilenEnde = LF;
  } else if (host.IsChecked(SettingEntry::mi_CR)) {
    format.sOutZeilenEnde = CR;
  } else if (host.IsChecked(SettingEntry::mi_LFCR)) {
    format.sOutZeilenEnde = LFCR;
  } else {
    return std::nullopt;
  }
  format.Cent2Euro = host.IsChecked(SettingEntry::mi_EURO);
  format.SplittHWG = host.IsChecked(SettingEntry::mi_HWG_Trennen);
  // Nothing checked is the default, so a host that knows no encoding writes
  // what it always wrote.
  format.Kodierung = host.IsChecked(SettingEntry::mi_UTF8_BOM) ? TKodierung::Utf8Bom
                     : host.IsChecked(SettingEntry::mi_UTF8)   ? TKodierung::Utf8
                                                               : TKodierung::Ansi;
  format.FelderQuoten = host.IsChecked(SettingEntry::mi_Felder_Quoten);
  return format;
}

std::string HeaderLineOf(const TZielformat& format, std::string_view FormatString) {
  if (format.Kodierung == TKodierung::Ansi) return std::string(FormatString);
  std::string header = format.Kodierung == TKodierung::Utf8Bom ? "\xEF\xBB\xBF" : "";
  AppendCp1252AsUtf8(header, FormatString);
  return header;
}

}  // namespace kalvoran
