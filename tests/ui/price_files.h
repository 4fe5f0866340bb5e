#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QtTest>

namespace kalvoran::test {

inline constexpr int PD_2012_RECORD = 295;

// A PD 2012 file of count records ended by CR LF; every record differs and
// the group code (positions 291-292) is "07".
inline void WritePd2012File(const QString& path, int count) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  for (int i = 0; i < count; ++i) {
    QByteArray record(PD_2012_RECORD, ' ');
    const QByteArray number = QByteArray::number(i).rightJustified(8, '0');
    record.replace(1, number.size(), number);
    record.replace(290, 2, "07");
    QCOMPARE(file.write(record + "\r\n"), PD_2012_RECORD + 2);
  }
}

inline QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace kalvoran::test
