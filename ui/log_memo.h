#pragma once

#include <QPlainTextEdit>

namespace kalvoran {

// The read-only log. Lines are added at its end without moving the view,
// so a user reading earlier lines is not pulled away.
class LogMemo final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogMemo(QWidget* parent = nullptr);

  void AppendLine(const QString& line);
  int LineCount() const { return lines_; }
  QString Line(int index) const;

 private:
  int lines_ = 0;
};

}  // namespace kalvoran
