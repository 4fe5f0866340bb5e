#include "zielformat.h"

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
  return format;
}

}  // namespace kalvoran
