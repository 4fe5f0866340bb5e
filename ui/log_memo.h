#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QTextLayout>
#include <QTimer>
#include <compare>
#include <string_view>

#include "log_lines.h"

namespace kalvoran {

// The read-only log. A store keeps every line; the view lays out and draws
// only the lines on screen, wrapped at its width. The scroll bar counts
// lines: its value is the first line shown, so appending never moves the
// view. New lines reach the screen together on the next turn of the event
// loop, not one redraw each.
class LogMemo final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A place in the text: a line and a UTF-16 position inside it.
  struct TextPosition {
    int line = 0;
    int column = 0;
    auto operator<=>(const TextPosition&) const = default;
  };

  explicit LogMemo(QWidget* parent = nullptr);

  void AppendLine(std::string_view utf8);
  void AppendLine(const QString& line);
  int LineCount() const { return static_cast<int>(lines_.Count()); }
  QString Line(int index) const;

  // Brings the scroll bar and the picture up to date with every line now.
  void ShowPendingLines();
  // The lines that the scroll range and the picture take in so far.
  int ShownLineCount() const { return shownLines_; }
  int FirstVisibleLine() const;
  // The lines at least partly on screen, after the last update.
  int VisibleLineCount() const { return visibleLines_; }

  bool HasSelection() const { return anchor_ != cursor_; }
  QString SelectedText() const;
  void Select(TextPosition from, TextPosition to);
  void SelectAll();
  void CopySelection() const;

  // The place in the text under a point of the viewport.
  TextPosition PositionAt(QPoint point);

 signals:
  void lineAppended();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  const QTextLayout& LaidOut(int index);
  qreal TextWidth() const;
  void UpdateScrollRange();
  void ForgetLayouts();
  void SetCursor(TextPosition position);
  TextPosition EndOfText() const;

  LogLines lines_;
  QCache<int, QTextLayout> layouts_;
  QTimer showPending_;
  int shownLines_ = 0;
  // Whether the last picture ended with space below the last line, so that
  // new lines would be seen.
  bool roomBelow_ = true;
  int visibleLines_ = 0;
  TextPosition anchor_;
  TextPosition cursor_;
  bool selecting_ = false;
};

}  // namespace kalvoran
