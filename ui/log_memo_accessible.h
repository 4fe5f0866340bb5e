#pragma once

#include <QAccessibleWidget>
#include <functional>

#include "log_text_offsets.h"

namespace kalvoran {

class LogMemo;

// The log as screen readers see it: a read-only, multi-line text with
// selection and caret, as a standard text view offers it. Every question is
// answered by range from the log's store; the whole text is never built
// unless asked for as a whole.
class LogMemoAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit LogMemoAccessible(LogMemo* log);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text type) const override;
  QAccessible::State state() const override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // Told by the log; each does nothing while no assistive technology listens.
  static void LinesAppended(LogMemo& log, int firstNewLine);
  static void SelectionChanged(LogMemo& log);
  static void CaretMoved(LogMemo& log);

  // Where announcements go. Empty: to Qt, while a platform bridge listens
  // (Qt announces nothing without one, so tests listen here themselves).
  using Announcer = std::function<void(QAccessibleEvent& event)>;
  static Announcer SetAnnouncer(Announcer announcer);
  // Tells the event where announcements go; the window's other controls
  // announce through it too.
  static void Announce(QAccessibleEvent& event);

 private:
  static LogMemoAccessible* Listening(LogMemo& log);

  LogMemo& Log() const;
  int Offset(int line, int column) const;
  LogTextOffsets::Position PositionOf(int offset) const;

  mutable LogTextOffsets offsets_;
};

}  // namespace kalvoran
