#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <compare>
#include <utility>

#include "log_lines.h"

namespace kalvoran {

// A place in the log's text: a line and a UTF-16 position inside it.
struct LogTextPosition {
  int line = 0;
  int column = 0;
  auto operator<=>(const LogTextPosition&) const = default;
};

// What is selected in the log, apart from how the view shows it: where the
// selection began (the anchor) and where it ends (the cursor, the caret),
// word and line selection as text views do them, and the selected bytes.
class LogSelection final {
 public:
  using Position = LogTextPosition;

  explicit LogSelection(const LogLines& lines) : lines_(lines) {}

  Position Anchor() const { return anchor_; }
  Position Cursor() const { return cursor_; }
  bool IsEmpty() const { return anchor_ == cursor_; }
  // The two ends in text order.
  std::pair<Position, Position> Range() const { return std::minmax(anchor_, cursor_); }

  void Select(Position from, Position to);
  void SelectAll() { Select({}, EndOfText()); }
  // A press of the mouse: the cursor goes there, and the anchor too unless
  // the selection is extended from where it began.
  void PressAt(Position position, bool extend);
  // The word at a place, or the one character there when it is no word; a
  // drag that follows takes whole words. False when there is no line there.
  bool SelectWordAt(Position position);
  // False when there is no such line.
  bool SelectLine(int line);
  // A drag to a place: after a double-click by whole words, keeping the
  // first word; else the cursor goes there.
  void DragTo(Position position);
  void EndDrag() { byWords_ = false; }

  // The selected text in UTF-8, lines joined by "\n".
  QByteArray SelectedUtf8() const;
  Position EndOfText() const;

 private:
  int LineCount() const { return static_cast<int>(lines_.Count()); }
  QString Line(int index) const;
  std::pair<int, int> WordAt(Position position) const;

  const LogLines& lines_;
  Position anchor_;
  Position cursor_;
  // After a double-click, a drag extends by whole words from the word it
  // took.
  bool byWords_ = false;
  Position firstWordStart_;
  Position firstWordEnd_;
};

}  // namespace kalvoran
