/*
 * Presents the log to assistive technology as one long read-only text, addressed by a single
 * integer offset that counts each line end as one character. Questions arrive with such offsets,
 * go through offsets_ to a line and a column, and are answered by the view, whose own places are
 * lines and columns; answers take the same way back. News travels the other way: static functions
 * build a Qt event from the current text, selection or caret, and hand it to a replaceable
 * announcer or, without one, to Qt.
 */
#include "log_memo_accessible.h"

#include <QAccessibleEvent>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>
#include <utility>

#include "log_memo.h"

namespace kalvoran {
namespace {

// Qt counts offsets in int; a log beyond that is served up to there.
int Clamped(qint64 offset) {
  // The comparison is made in 64 bits before the cast, so a larger offset becomes 2147483647 and
  // doesn't wrap to a negative number.
  return static_cast<int>(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

// A text as large as this is handed out whole when asked for its value;
// beyond it, only by range, so that no question copies a huge log.
constexpr int kWholeValueLimit = 1 << 16;

// Lines, paragraphs and the whole text never get here, because textAtOffset answers them first;
// what is left besides words and sentences goes by grapheme.
QTextBoundaryFinder::BoundaryType FinderType(QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::WordBoundary:
      return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
      return QTextBoundaryFinder::Sentence;
    default:
      return QTextBoundaryFinder::Grapheme;
  }
}

}  // namespace

// The lambda keeps the plain pointer to the log and reads lines through it on demand, so offsets_
// must not be asked once the log is gone.
LogMemoAccessible::LogMemoAccessible(LogMemo* log)
    : QAccessibleWidget(log, QAccessible::EditableText),
      offsets_([log](int line) { return log->Utf8Line(line); }) {}

LogMemo& LogMemoAccessible::Log() const { return *static_cast<LogMemo*>(widget()); }

void* LogMemoAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast to the text interface must come before the conversion to void*: that base may lie at
  // another address within the object, and the caller casts the void* straight back to it.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString LogMemoAccessible::text(QAccessible::Text type) const {
  switch (type) {
    case QAccessible::Name:
      return Log().accessibleName().isEmpty() ? QStringLiteral("Protokoll")
                                              : Log().accessibleName();
    case QAccessible::Value:
      return characterCount() <= kWholeValueLimit ? text(0, characterCount()) : QString();
    default:
      return QAccessibleWidget::text(type);
  }
}

QAccessible::State LogMemoAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

int LogMemoAccessible::Offset(int line, int column) const {
  return Clamped(offsets_.OffsetOf({line, column}, Log().LineCount()));
}

LogTextOffsets::Position LogMemoAccessible::PositionOf(int offset) const {
  return offsets_.PositionOf(offset, Log().LineCount());
}

void LogMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !Log().HasSelection()) return;
  const LogMemo::TextPosition anchor = Log().Anchor();
  const LogMemo::TextPosition cursor = Log().Cursor();
  // The caret comes first after a backward selection, hence the sorting. minmax returns
  // references, so both places need to be named variables; temporaries would be gone by the next
  // line.
  const auto [from, to] = std::minmax(anchor, cursor);
  *startOffset = Offset(from.line, from.column);
  *endOffset = Offset(to.line, to.column);
}

int LogMemoAccessible::selectionCount() const { return Log().HasSelection() ? 1 : 0; }

void LogMemoAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void LogMemoAccessible::removeSelection(int selectionIndex) {
  // Selecting from the caret to the caret empties the selection and leaves the caret where it was.
  if (selectionIndex == 0) Log().Select(Log().Cursor(), Log().Cursor());
}

void LogMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  const auto from = PositionOf(startOffset);
  const auto to = PositionOf(endOffset);
  Log().Select({from.line, from.column}, {to.line, to.column});
}

int LogMemoAccessible::cursorPosition() const {
  return Offset(Log().Cursor().line, Log().Cursor().column);
}

void LogMemoAccessible::setCursorPosition(int position) {
  const auto at = PositionOf(position);
  Log().Select({at.line, at.column}, {at.line, at.column});
}

// Both ends are clamped, the end to no less than the start, so a reversed range gives an empty
// string. With the lines "ab" and "cde", the range 1 to 5 collects "b", then a line end and "cde",
// and is cut to the four characters "b", line end, "cd".
QString LogMemoAccessible::text(int startOffset, int endOffset) const {
  const int count = characterCount();
  startOffset = std::clamp(startOffset, 0, count);
  endOffset = std::clamp(endOffset, startOffset, count);
  if (startOffset == endOffset) return {};
  const auto from = PositionOf(startOffset);
  QString text;
  text.reserve(endOffset - startOffset);
  // The loop doesn't test the line count; it ends because the clamped range never asks for more
  // text than the lines hold.
  for (int line = from.line; text.size() < endOffset - startOffset; ++line) {
    if (line > from.line) text += QLatin1Char('\n');
    const QString whole = Log().Line(line);
    text += line == from.line ? whole.mid(from.column) : whole;
  }
  text.truncate(endOffset - startOffset);
  return text;
}

QString LogMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  const int count = characterCount();
  *startOffset = *endOffset = -1;
  // An offset equal to the count is valid: it is the caret's place after the last character.
  // Refused offsets leave both ends at -1, which textBeforeOffset and textAfterOffset rely on.
  if (offset < 0 || offset > count) return {};
  if (boundaryType == QAccessible::NoBoundary) {
    *startOffset = 0;
    *endOffset = count;
    return text(0, count);
  }
  if (count == 0) return {};
  const auto at = PositionOf(offset);
  const int lineStart = Offset(at.line, 0);
  const QString line = Log().Line(at.line);
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    // A line with the line end that follows it, as text views count it.
    *startOffset = lineStart;
    *endOffset = std::min(count, lineStart + static_cast<int>(line.size()) + 1);
    return text(*startOffset, *endOffset);
  }
  // For words, sentences and characters the line end is a unit of its own. Where the whole text
  // stops here, the minimum makes the range empty.
  if (at.column >= line.size()) {  // the line end itself
    *startOffset = lineStart + static_cast<int>(line.size());
    *endOffset = std::min(count, *startOffset + 1);
    return text(*startOffset, *endOffset);
  }
  // The finder sees one line only, so no word or sentence reaches across a line end, and its
  // results need lineStart added.
  QTextBoundaryFinder finder(FinderType(boundaryType), line);
  finder.setPosition(at.column);
  // On a boundary the unit starts right here; stepping back would give the unit before it. In "ab
  // cd", column 4 lies inside a word and gives 3 to 5, while column 2 is a boundary and gives the
  // space, 2 to 3.
  const qsizetype start = finder.isAtBoundary() ? at.column : finder.toPreviousBoundary();
  finder.setPosition(at.column);
  const qsizetype end = finder.toNextBoundary();
  *startOffset = lineStart + static_cast<int>(std::max<qsizetype>(start, 0));
  *endOffset = lineStart + static_cast<int>(end < 0 ? line.size() : end);
  return text(*startOffset, *endOffset);
}

QString LogMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  int start = 0;
  int end = 0;
  textAtOffset(offset, boundaryType, &start, &end);
  *startOffset = *endOffset = -1;
  // Covers both a refused offset, -1, and the first unit, 0, which has nothing before it.
  // Otherwise start - 1 is the last character of the unit wanted.
  if (start <= 0) return {};
  return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString LogMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
  int start = 0;
  int end = 0;
  textAtOffset(offset, boundaryType, &start, &end);
  *startOffset = *endOffset = -1;
  // The end is exclusive, so it is also where the next unit starts. An end at the count must stop
  // here, since textAtOffset accepts that offset and would answer with the last line again.
  if (end < 0 || end >= characterCount()) return {};
  return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int LogMemoAccessible::characterCount() const {
  return Clamped(offsets_.Length(Log().LineCount()));
}

QRect LogMemoAccessible::characterRect(int offset) const {
  const auto at = PositionOf(offset);
  const QRect rect = Log().CharacterRect({at.line, at.column});
  // Returned before the mapping, so that a character off screen gives an empty box and not one
  // moved to a place on the screen.
  if (rect.isEmpty()) return {};
  return QRect(Log().viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogMemoAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = Log().viewport()->mapFromGlobal(point);
  // A point outside the viewport, such as one on the scroll bar, belongs to no character and gives
  // -1.
  if (!Log().viewport()->rect().contains(local)) return -1;
  const LogMemo::TextPosition at = Log().PositionAt(local);
  return Offset(at.line, at.column);
}

// Only the start counts: its row is brought to the top, and a long range may run on below the
// view.
void LogMemoAccessible::scrollToSubstring(int startIndex, int) {
  const auto at = PositionOf(startIndex);
  Log().ShowPosition({at.line, at.column});
}

QString LogMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // One plain run: the log has no formatting.
  Q_UNUSED(offset);
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// Made on first use and returned by reference, so that SetAnnouncer can replace it in place. While
// it is empty, events go to Qt.
LogMemoAccessible::Announcer& CurrentAnnouncer() {
  static LogMemoAccessible::Announcer announcer;
  return announcer;
}

// Returns the announcer it replaces, so that a caller can put that one back later.
LogMemoAccessible::Announcer LogMemoAccessible::SetAnnouncer(Announcer announcer) {
  return std::exchange(CurrentAnnouncer(), std::move(announcer));
}

// The interface exists only once someone has asked for it; until then the
// log pays nothing for it.
LogMemoAccessible* LogMemoAccessible::Listening(LogMemo& log) {
  // An announcer that has been set counts as a listener even while Qt's accessibility is inactive.
  if (!CurrentAnnouncer() && !QAccessible::isActive()) return nullptr;
  // The cast relies on Qt being given this class as the interface of a LogMemo. Null stays null
  // through it, and the callers check for that.
  return static_cast<LogMemoAccessible*>(QAccessible::queryAccessibleInterface(&log));
}

void LogMemoAccessible::Announce(QAccessibleEvent& event) {
  if (CurrentAnnouncer()) {
    CurrentAnnouncer()(event);
  } else {
    QAccessible::updateAccessibility(&event);
  }
}

// Must be called once the lines are stored, with the index of the first new one, which is also the
// number of lines there were before. A whole batch becomes one insertion: from the length of the
// first firstNewLine lines to the present length.
void LogMemoAccessible::LinesAppended(LogMemo& log, int firstNewLine) {
  if (firstNewLine >= log.LineCount()) return;
  LogMemoAccessible* self = Listening(log);
  if (!self) return;
  const int before = Clamped(self->offsets_.Length(firstNewLine));
  const int after = self->characterCount();
  QAccessibleTextInsertEvent event(&log, before, self->text(before, after));
  Announce(event);
}

void LogMemoAccessible::SelectionChanged(LogMemo& log) {
  LogMemoAccessible* self = Listening(log);
  if (!self) return;
  int start = 0;
  int end = 0;
  self->selection(0, &start, &end);
  QAccessibleTextSelectionEvent selection(&log, start, end);
  // The caret is set apart from the range: after a backward selection it stands at the start, and
  // with nothing selected the range is 0 to 0 wherever the caret is.
  selection.setCursorPosition(self->cursorPosition());
  Announce(selection);
}

void LogMemoAccessible::CaretMoved(LogMemo& log) {
  LogMemoAccessible* self = Listening(log);
  if (!self) return;
  QAccessibleTextCursorEvent event(&log, self->cursorPosition());
  Announce(event);
}

}  // namespace kalvoran
