#include "conversion_log.h"

#include "cp1252.h"

namespace kalvoran {

ConversionLog::ConversionLog(ConversionHost& host, const std::string& InFilename)
    : host_(host), inFilename_(InFilename) {}

void ConversionLog::ShiftedRecord(std::int64_t line, std::string_view bytes) {
  host_.AppendLog("Datensatz " + std::to_string(line + 1) + " von Datei \"" + inFilename_ +
                  "\" endet nicht mit dem erkannten Zeilenende!");
  Record(bytes);
}

void ConversionLog::IncompleteTail(std::int64_t length) {
  host_.AppendLog(length == 1 ? "1 Byte am Ende von Datei \"" + inFilename_ +
                                    "\" ist kein vollst\u00e4ndiger Datensatz."
                              : std::to_string(length) + " Bytes am Ende von Datei \"" +
                                    inFilename_ + "\" sind kein vollst\u00e4ndiger Datensatz.");
}

void ConversionLog::GroupNotDetermined(std::string_view record) {
  host_.AppendLog("HWG von \"" + inFilename_ + "\" konnte nicht bestimmt werden!");
  Record(record);
}

void ConversionLog::Writing(const std::string& OutFilename) {
  line_.assign("Schreibe Zeilen in Datei ").append(OutFilename).append(".");
  host_.AppendLog(line_);
}

void ConversionLog::Written(std::int64_t HWGindex, const std::string& OutFilename) {
  line_.assign(std::to_string(HWGindex))
      .append(" Zeilen in Datei ")
      .append(OutFilename)
      .append(" geschrieben.");
  host_.AppendLog(line_);
}

void ConversionLog::Record(std::string_view record) {
  line_.assign("Zeile: \"");
  AppendCp1252AsUtf8(line_, record);
  host_.AppendLog(line_);
}

}  // namespace kalvoran
