#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <string>

#include "price_file_generator.h"

namespace kalvoran::testing {

inline constexpr int PD_2012_RECORD = 295;

// A PD 2012 file of count records ended by CR LF; every record differs (its
// article number is "N" and its index) and the group code is "07". False
// when the file cannot be written whole.
[[nodiscard]] inline bool WritePd2012File(const QString& path, int count) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::string record;
  for (int i = 0; i < count; ++i) {
    FillPriceRecord(record, PD_2012_RECORD, i, "07");
    record += "\r\n";
    if (file.write(record.data(), static_cast<qint64>(record.size())) !=
        static_cast<qint64>(record.size())) {
      return false;
    }
  }
  return true;
}

inline QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace kalvoran::testing
