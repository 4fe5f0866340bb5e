#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QTextLayout>
#include <QTimer>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "log_entry.h"
#include "log_lines.h"
#include "log_selection.h"

namespace kalvoran {

// The read-only log. A store keeps every line; the view lays out and draws
// only the lines on screen, wrapped at its width. The view's place is a line
// and a row of it, so wrapped and very long lines are scrolled and paged row
// by row. The scroll bar counts lines, which needs no layout of the whole
// log. Appending moves the view only when it shows the end: then it follows
// the end, as a terminal does; a view scrolled back stays where the reader
// is. New lines reach the screen together on the next turn of the event
// loop, not one redraw each.
class LogMemo final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using TextPosition = LogTextPosition;
  // A row on screen: a line and one of the rows it wraps into.
  struct RowPosition {
    int line = 0;
    int row = 0;
    auto operator<=>(const RowPosition&) const = default;
  };

  explicit LogMemo(QWidget* parent = nullptr);

  void AppendLine(std::string_view utf8);
  void AppendLine(const QString& line);
  // A line of a run: one that comes again and again (the lines about a
  // group file, two at every change of group) keeps the number of its text
  // here with it, so that it is stored without its text looked up again.
  void AppendLine(const LogEntry& entry);
  int LineCount() const { return static_cast<int>(lines_.Count()); }
  QString Line(int index) const;
  std::string_view Utf8Line(int index) const {
    return lines_.Line(static_cast<std::size_t>(index));
  }

  // Brings the scroll bar and the picture up to date with every line now.
  void ShowPendingLines();
  // The lines that the scroll range and the picture take in so far.
  int ShownLineCount() const { return shownLines_; }

  // The row at the top of the view, and the last row that is wholly seen.
  RowPosition TopRow() const { return top_; }
  RowPosition LastWhollyVisibleRow();
  // The rows a line wraps into at the current width.
  int RowCount(int line);
  // Puts a row at the top, as the keys and the scroll bar do.
  void ScrollToRow(RowPosition row);
  // Scrolls a line into view, to the top, unless it is wholly seen already.
  void ShowLine(int line);

  bool HasSelection() const { return !selection_.IsEmpty(); }
  // Where the selection began, and where it ends: the caret.
  TextPosition Anchor() const { return selection_.Anchor(); }
  TextPosition Cursor() const { return selection_.Cursor(); }
  // The selected text in UTF-8, lines joined by "\n".
  QByteArray SelectedUtf8() const { return selection_.SelectedUtf8(); }
  void Select(TextPosition from, TextPosition to);
  void SelectAll();
  // Hands the selection to the clipboard; if memory runs out, says so and
  // leaves the log as it is.
  void CopySelection() const;

  // The place in the text under a point of the viewport.
  TextPosition PositionAt(QPoint point);
  // The box of the character at a place, in viewport coordinates; empty
  // when it is not on screen.
  QRect CharacterRect(TextPosition position);
  // Scrolls the row that holds a place to the top.
  void ShowPosition(TextPosition position);
  // Whether the caret is drawn now: while the log has the focus, blinking
  // as the system's setting says.
  bool IsCaretShown() const { return hasFocus() && caretOn_; }

 signals:
  // Each line as it is stored, before the view shows it.
  void lineAppended();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Whether anything listens to lineAppended: a signal sent to nobody
  // still cost more than storing a split run's line.
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

 private:
  // Stores a line and returns its text's number; then what every new line
  // sets off.
  std::uint32_t StoreLine(std::string_view utf8);
  void LineStored();
  const QTextLayout& LaidOut(int index);
  qreal TextWidth() const;
  qreal TextHeight() const;
  qreal RowHeight(RowPosition row);
  qreal RowTop(RowPosition row);
  std::optional<RowPosition> NextRow(RowPosition row);
  std::optional<RowPosition> PreviousRow(RowPosition row);
  enum class Direction { Up, Down };
  RowPosition FarthestRowInView(RowPosition from, Direction direction);
  RowPosition LastRow();
  RowPosition EndRow();
  RowPosition PageDownRow();
  RowPosition PageUpRow();
  RowPosition RowsFrom(RowPosition row, int count);
  void MoveTo(RowPosition row);
  void OnScrollBarAction(int action);
  void OnScrollBarValue(int value);
  int ScrollBarValue() const;
  void SyncScrollBar();
  void UpdateScrollRange();
  void ForgetLayouts();
  void SelectionChanged();
  void DragTo(TextPosition position);
  int RowStart(RowPosition row);
  void OfferSelection() const;
  void AutoScroll();
  // The caret from the keyboard: true when the key was one of its keys.
  bool MoveCaretByKey(const QKeyEvent& event);
  void PageWithCaret(bool down, bool extend);
  void MoveCaret(TextPosition to, bool extend);
  void KeepCaretInView();
  void RestartCaretBlink();
  RowPosition RowOf(TextPosition position);
  qreal XOf(TextPosition position);
  TextPosition AtX(RowPosition row, qreal x);
  TextPosition NextPosition(TextPosition position, bool byWords);
  TextPosition PreviousPosition(TextPosition position, bool byWords);

  LogLines lines_;
  int lineWatchers_ = 0;  // connections to lineAppended
  QCache<int, QTextLayout> layouts_;
  QTimer showPending_;
  int shownLines_ = 0;
  RowPosition top_;
  // The place that the user's last scroll put at the top. A resize keeps the
  // row that holds it at the top, so that going back to a width goes back to
  // the same row.
  TextPosition topText_;
  // The top row that shows the last row at the bottom of a full view, as of
  // the last update of the scroll range.
  RowPosition end_;
  // Whether the last picture ended with space below the last line, so that
  // new lines would be seen.
  bool roomBelow_ = true;
  // Set while the view itself sets the bar's range and value. The bar's
  // signals must still go out: the scroll area shows or hides the bar on
  // its rangeChanged.
  bool updatingBar_ = false;
  int wheelRemainder_ = 0;
  LogSelection selection_{lines_};
  bool selecting_ = false;
  QPoint dragPoint_;
  QTimer autoScroll_;
  QElapsedTimer sinceDoubleClick_;
  // Up and Down keep to the place across the rows where they began, as
  // text views do, until the caret moves another way.
  std::optional<qreal> goalX_;
  QTimer caretBlink_;
  bool caretOn_ = true;
  QPoint doubleClickPoint_;
};

}  // namespace kalvoran
