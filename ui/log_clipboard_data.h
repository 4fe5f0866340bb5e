#pragma once

#include <QByteArray>
#include <QMimeData>

namespace kalvoran {

// Copied log text as the clipboard holds it: the UTF-8 bytes, built once,
// and nothing else until someone pastes. Plain QMimeData::setText would keep
// a UTF-16 copy, twice the size, for as long as the clipboard holds it.
class LogClipboardData final : public QMimeData {
  Q_OBJECT

 public:
  explicit LogClipboardData(QByteArray utf8);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QByteArray utf8_;
};

}  // namespace kalvoran
