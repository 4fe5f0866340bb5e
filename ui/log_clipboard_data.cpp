#include "log_clipboard_data.h"

#include <QString>
#include <utility>

namespace kalvoran {
namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainUtf8Text = QStringLiteral("text/plain;charset=utf-8");

}  // namespace

LogClipboardData::LogClipboardData(QByteArray utf8) : utf8_(std::move(utf8)) {}

QStringList LogClipboardData::formats() const { return {kPlainUtf8Text, kPlainText}; }

bool LogClipboardData::hasFormat(const QString& mimeType) const {
  return mimeType == kPlainText || mimeType == kPlainUtf8Text;
}

// A reader that wants a string gets a fresh one, not kept here; a reader
// that wants bytes shares ours.
QVariant LogClipboardData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return {};
  if (type.id() == QMetaType::QString) return QString::fromUtf8(utf8_);
  return utf8_;
}

}  // namespace kalvoran
