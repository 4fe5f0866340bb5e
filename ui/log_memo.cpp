#include "log_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "accessibility.h"
#include "failure_report_box.h"
#include "log_clipboard_data.h"
#include "log_memo_accessible.h"
#include "printable_ascii.h"

namespace kalvoran {
namespace {

constexpr int kMargin = 4;
// Enough for every line of a tall screen plus the lines at the end that
// decide the scroll range; each layout holds the shaped glyphs of its line.
constexpr int kCachedLayouts = 256;
// How often a drag held above or below the log scrolls it by a row.
constexpr int kAutoScrollMs = 50;

// Control characters (the line end of a quoted record) show as blanks; one
// UTF-16 unit for one keeps positions the same as in the stored text.
QString DisplayText(QString text) {
  for (QChar& c : text) {
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  }
  return text;
}

}  // namespace

LogMemo::LogMemo(QWidget* parent) : QAbstractScrollArea(parent), layouts_(kCachedLayouts) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(1);
  // The bar's steps and pages are the view's rows and pages; only a drag of
  // its thumb picks a line.
  connect(bar, &QAbstractSlider::actionTriggered, this, &LogMemo::OnScrollBarAction);
  connect(bar, &QAbstractSlider::valueChanged, this, &LogMemo::OnScrollBarValue);
  bar->installEventFilter(this);
  viewport()->setCursor(Qt::IBeamCursor);
  showPending_.setSingleShot(true);
  showPending_.setInterval(0);
  connect(&showPending_, &QTimer::timeout, this, &LogMemo::ShowPendingLines);
  autoScroll_.setInterval(kAutoScrollMs);
  connect(&autoScroll_, &QTimer::timeout, this, &LogMemo::AutoScroll);
  connect(&caretBlink_, &QTimer::timeout, this, [this] {
    caretOn_ = !caretOn_;
    viewport()->update();
  });
  InstallAccessibility();
  setAccessibleName(QStringLiteral("Protokoll"));
}

// Called for every log line of a run: only the store and a timer, so a line
// costs about as much as copying its bytes. A name that is not UTF-8 is kept
// readable, with replacement characters, so that the store is valid UTF-8.
void LogMemo::AppendLine(std::string_view utf8) { StoreLine(utf8); }

std::uint32_t LogMemo::StoreLine(std::string_view utf8) {
  // Printable ASCII is valid UTF-8 as it stands; only other text is checked.
  QByteArray valid;
  if (!IsPrintableAscii(utf8)) {
    valid = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
    utf8 = std::string_view(valid.constData(), static_cast<std::size_t>(valid.size()));
  }
  const std::uint32_t text = lines_.Append(utf8);
  LineStored();
  return text;
}

void LogMemo::LineStored() {
  if (lineWatchers_ > 0) emit lineAppended();
  if (!showPending_.isActive()) showPending_.start();
}

// The memo holds the text's number and the count it was stored with; a
// count line with another count is another text.
void LogMemo::AppendLine(const LogEntry& entry) {
  HostLineMemo* const memo = entry.memo;
  if (memo == nullptr) {
    StoreLine(entry.text);
    return;
  }
  const auto count = static_cast<std::size_t>(entry.lines.value_or(-1));
  if (memo->owner == &lines_ && memo->secondMark == count) {
    lines_.AppendText(static_cast<std::uint32_t>(memo->firstMark));
    LineStored();
    return;
  }
  memo->firstMark = StoreLine(entry.text);
  memo->secondMark = count;
  memo->owner = &lines_;
}

void LogMemo::connectNotify(const QMetaMethod& signal) {
  if (signal == QMetaMethod::fromSignal(&LogMemo::lineAppended)) ++lineWatchers_;
}

// Called under Qt's lock of the connections, so nothing here may ask Qt
// about them. A disconnection of everything at once names no signal and
// leaves the count: the signal then goes out to nobody, as it did before.
void LogMemo::disconnectNotify(const QMetaMethod& signal) {
  if (lineWatchers_ > 0 && signal == QMetaMethod::fromSignal(&LogMemo::lineAppended)) {
    --lineWatchers_;
  }
}

void LogMemo::AppendLine(const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  AppendLine(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString LogMemo::Line(int index) const {
  const std::string_view line = lines_.Line(static_cast<std::size_t>(index));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void LogMemo::ShowPendingLines() {
  showPending_.stop();
  if (shownLines_ == LineCount()) return;
  const int firstNewLine = shownLines_;
  const bool followsEnd = top_ >= end_;
  UpdateScrollRange();
  LogMemoAccessible::LinesAppended(*this, firstNewLine);
  if (followsEnd && top_ != end_) {
    MoveTo(end_);
    return;
  }
  // Lines added below a full picture are out of sight; only the scroll bar
  // changes then.
  if (roomBelow_) viewport()->update();
}

void LogMemo::ShowLine(int line) {
  ShowPendingLines();
  if (line < 0 || line >= LineCount()) return;
  const RowPosition last = LastWhollyVisibleRow();
  const bool seen = line >= top_.line && (top_.line != line || top_.row == 0) &&
                    (line < last.line || (line == last.line && last.row == RowCount(line) - 1));
  if (!seen) MoveTo({line, 0});
}

LogMemo::RowPosition LogMemo::LastWhollyVisibleRow() {
  if (LineCount() == 0) return top_;
  return FarthestRowInView(top_, Direction::Down);
}

int LogMemo::RowCount(int line) { return LaidOut(line).lineCount(); }

void LogMemo::ScrollToRow(RowPosition row) { MoveTo(row); }

void LogMemo::Select(TextPosition from, TextPosition to) {
  selection_.Select(from, to);
  SelectionChanged();
}

// Offered as the primary selection too, as text views do on X11.
void LogMemo::SelectAll() {
  selection_.SelectAll();
  SelectionChanged();
  OfferSelection();
}

void LogMemo::CopySelection() const {
  if (!HasSelection()) return;
  try {
    QGuiApplication::clipboard()->setMimeData(new LogClipboardData(SelectedUtf8()));
  } catch (const std::bad_alloc& failure) {
    ReportFailure(window(), failure);
  }
}

// Above the text means its first row on screen; below the last row on
// screen, that row, or the end of the text when it is all shown.
LogMemo::TextPosition LogMemo::PositionAt(QPoint point) {
  if (LineCount() == 0) return {};
  const qreal bottom = viewport()->height();
  qreal top = kMargin - RowTop(top_);
  for (int index = top_.line; index < LineCount(); ++index) {
    const QTextLayout& layout = LaidOut(index);
    for (int row = index == top_.line ? top_.row : 0; row < layout.lineCount(); ++row) {
      const QTextLine line = layout.lineAt(row);
      const qreal rowBottom = top + line.y() + line.height();
      if (point.y() < rowBottom || rowBottom >= bottom) {
        return {index, line.xToCursor(point.x() - kMargin)};
      }
    }
    top += layout.boundingRect().height();
  }
  return selection_.EndOfText();
}

QRect LogMemo::CharacterRect(TextPosition position) {
  if (position.line < top_.line || position.line >= LineCount()) return {};
  qreal top = kMargin - RowTop(top_);
  for (int index = top_.line; index < position.line; ++index) {
    top += LaidOut(index).boundingRect().height();
    if (top >= viewport()->height()) return {};
  }
  const QTextLayout& layout = LaidOut(position.line);
  const QTextLine row = layout.lineForTextPosition(position.column);
  if (!row.isValid() || top + row.y() + row.height() <= 0 ||
      top + row.y() >= viewport()->height()) {
    return {};
  }
  const qreal x = row.cursorToX(position.column);
  const qreal next =
      position.column < layout.text().size() ? row.cursorToX(position.column + 1) : x;
  return QRectF(kMargin + x, top + row.y(), std::max<qreal>(1, next - x), row.height())
      .toAlignedRect();
}

void LogMemo::ShowPosition(TextPosition position) {
  if (position.line >= LineCount()) return;
  const QTextLine row = LaidOut(position.line).lineForTextPosition(position.column);
  MoveTo({position.line, row.isValid() ? row.lineNumber() : 0});
}

bool LogMemo::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the scroll bar scrolls rows too, as over the text.
  if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void LogMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const auto [from, to] = selection_.Range();
  const qreal bottom = viewport()->height();
  const qreal right = viewport()->width();
  qreal top = LineCount() == 0 ? kMargin : kMargin - RowTop(top_);
  // The rows above the top row are out of the view, the one just above it
  // included: without the clip, its lower edge would show in the margin.
  if (top_.row > 0) painter.setClipRect(QRectF(0, kMargin, right, bottom - kMargin));
  for (int index = top_.line; index < LineCount() && top < bottom; ++index) {
    const QTextLayout& layout = LaidOut(index);
    QList<QTextLayout::FormatRange> selection;
    if (from != to && from.line <= index && index <= to.line) {
      const int start = index == from.line ? from.column : 0;
      const int end = index == to.line ? to.column : static_cast<int>(layout.text().size());
      QTextLayout::FormatRange range;
      range.start = start;
      range.length = end - start;
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selection << range;
      // A line selected up to its end and beyond shows that to the edge.
      if (index < to.line && layout.lineCount() > 0) {
        const QTextLine lastRow = layout.lineAt(layout.lineCount() - 1);
        const qreal x = kMargin + lastRow.x() + lastRow.naturalTextWidth();
        painter.fillRect(QRectF(x, top + lastRow.y(), right - x, lastRow.height()),
                         palette().brush(QPalette::Highlight));
      }
    }
    layout.draw(&painter, QPointF(kMargin, top), selection);
    if (IsCaretShown() && index == selection_.Cursor().line) {
      layout.drawCursor(&painter, QPointF(kMargin, top), selection_.Cursor().column, 1);
    }
    top += layout.boundingRect().height();
  }
  roomBelow_ = top < bottom;
  painter.setClipping(false);
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
  }
}

// The first line shown stays; of it, the row that holds the text that began
// the top row before.
void LogMemo::resizeEvent(QResizeEvent* event) {
  const int column = topText_.line == top_.line && top_.line < LineCount()
                         ? topText_.column
                         : (top_.line < LineCount() ? RowStart(top_) : 0);
  QAbstractScrollArea::resizeEvent(event);
  layouts_.clear();
  if (top_.line < LineCount()) {
    top_.row = LaidOut(top_.line).lineForTextPosition(column).lineNumber();
    top_.row = std::max(0, top_.row);
  }
  ForgetLayouts();
}

void LogMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    top_.row = 0;
    ForgetLayouts();
  }
}

void LogMemo::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartCaretBlink();
  viewport()->update();
}

void LogMemo::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  caretBlink_.stop();
  viewport()->update();
}

// A caret that moves is seen at once; it blinks only while it rests.
void LogMemo::RestartCaretBlink() {
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0 && hasFocus()) {
    caretBlink_.start(flash / 2);
  } else {
    caretBlink_.stop();
  }
}

void LogMemo::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopySelection();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  if (MoveCaretByKey(*event)) return;
  QAbstractScrollArea::keyPressEvent(event);
}

// The keys of a read-only text view: the caret moves, Shift extends the
// selection from where it began, and the view follows the caret. Ctrl+Up
// and Ctrl+Down scroll by a row and leave the caret.
bool LogMemo::MoveCaretByKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool extend = modifiers.testFlag(Qt::ShiftModifier);
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
  ShowPendingLines();
  const TextPosition caret = selection_.Cursor();
  const auto [from, to] = selection_.Range();
  const bool collapse = !extend && HasSelection();
  std::optional<qreal> goal;
  TextPosition target;
  switch (event.key()) {
    case Qt::Key_Left:
      target = collapse ? from : PreviousPosition(caret, control);
      break;
    case Qt::Key_Right:
      target = collapse ? to : NextPosition(caret, control);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const bool down = event.key() == Qt::Key_Down;
      if (control) {
        if (!extend) MoveTo(RowsFrom(top_, down ? 1 : -1));
        return true;
      }
      if (LineCount() == 0) return true;
      goal = goalX_.value_or(XOf(caret));
      const RowPosition row = RowOf(caret);
      const RowPosition next = RowsFrom(row, down ? 1 : -1);
      // On the first or last row the caret goes to the text's end there.
      target = next == row ? (down ? selection_.EndOfText() : TextPosition{}) : AtX(next, *goal);
      break;
    }
    case Qt::Key_Home:
      if (LineCount() == 0) return true;
      target = control ? TextPosition{} : TextPosition{caret.line, RowStart(RowOf(caret))};
      break;
    case Qt::Key_End:
      if (LineCount() == 0) return true;
      target = control ? selection_.EndOfText() : AtX(RowOf(caret), TextWidth() + kMargin);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (control) return false;
      PageWithCaret(event.key() == Qt::Key_PageDown, extend);
      return true;
    case Qt::Key_Space:
      if (control) return false;
      PageWithCaret(!extend, false);
      return true;
    default:
      return false;
  }
  MoveCaret(target, extend);
  goalX_ = goal;
  return true;
}

// A page moves the view as ever (the last row seen whole becomes the top
// row); the caret keeps its place on screen, or goes to the top row when it
// was out of sight, and to the first or last row when the view is at its
// end already.
void LogMemo::PageWithCaret(bool down, bool extend) {
  if (LineCount() == 0) return;
  const TextPosition caret = selection_.Cursor();
  const qreal goal = goalX_.value_or(XOf(caret));
  const RowPosition caretRow = RowOf(caret);
  const RowPosition lastSeen = LastWhollyVisibleRow();
  int offset = 0;
  if (top_ <= caretRow && caretRow <= lastSeen) {
    for (RowPosition row = top_; row < caretRow; row = RowsFrom(row, 1)) ++offset;
  }
  const RowPosition before = top_;
  MoveTo(down ? PageDownRow() : PageUpRow());
  RowPosition target;
  if (top_ == before) {
    target = down ? LastRow() : RowPosition{};
  } else {
    target = std::min(RowsFrom(top_, offset), LastWhollyVisibleRow());
  }
  const TextPosition moved = target == caretRow && top_ == before
                                 ? (down ? selection_.EndOfText() : TextPosition{})
                                 : AtX(target, goal);
  const bool hadSelection = HasSelection();
  selection_.PressAt(moved, extend);
  goalX_ = goal;
  RestartCaretBlink();
  if (hadSelection || HasSelection()) SelectionChanged();
  if (moved != caret) LogMemoAccessible::CaretMoved(*this);
  if (HasSelection()) OfferSelection();
}

void LogMemo::MoveCaret(TextPosition to, bool extend) {
  const TextPosition before = selection_.Cursor();
  const bool hadSelection = HasSelection();
  selection_.PressAt(to, extend);
  goalX_.reset();
  KeepCaretInView();
  RestartCaretBlink();
  viewport()->update();
  if (to == before && hadSelection == HasSelection()) return;
  if (hadSelection || HasSelection()) SelectionChanged();
  if (to != before) LogMemoAccessible::CaretMoved(*this);
  if (HasSelection()) OfferSelection();
}

// As little scrolling as shows the caret's row whole.
void LogMemo::KeepCaretInView() {
  if (LineCount() == 0) return;
  const RowPosition row = RowOf(selection_.Cursor());
  if (row < top_) {
    MoveTo(row);
  } else if (row > LastWhollyVisibleRow()) {
    MoveTo(FarthestRowInView(row, Direction::Up));
  }
}

LogMemo::RowPosition LogMemo::RowOf(TextPosition position) {
  if (LineCount() == 0) return {};
  const int line = std::clamp(position.line, 0, LineCount() - 1);
  const QTextLine row = LaidOut(line).lineForTextPosition(position.column);
  return {line, row.isValid() ? row.lineNumber() : 0};
}

qreal LogMemo::XOf(TextPosition position) {
  if (position.line >= LineCount()) return 0;
  const QTextLine row = LaidOut(position.line).lineForTextPosition(position.column);
  return row.isValid() ? row.cursorToX(position.column) : 0;
}

// The place in a row nearest to x. The end of a wrapped row is the start of
// the next one, so the caret stops before the row's last character there.
LogMemo::TextPosition LogMemo::AtX(RowPosition row, qreal x) {
  const QTextLayout& layout = LaidOut(row.line);
  const QTextLine line = layout.lineAt(row.row);
  int column = line.xToCursor(x);
  const int rowEnd = line.textStart() + line.textLength();
  if (row.row + 1 < layout.lineCount() && column >= rowEnd) {
    column = layout.previousCursorPosition(rowEnd);
  }
  return {row.line, column};
}

// By characters as the text shapes them (a surrogate pair or a letter with
// its accent is one step), or by words with Ctrl; over a line's end to the
// next line.
LogMemo::TextPosition LogMemo::NextPosition(TextPosition position, bool byWords) {
  if (LineCount() == 0) return {};
  const QTextLayout& layout = LaidOut(position.line);
  if (position.column < layout.text().size()) {
    return {position.line,
            layout.nextCursorPosition(
                position.column, byWords ? QTextLayout::SkipWords : QTextLayout::SkipCharacters)};
  }
  if (position.line + 1 < LineCount()) return {position.line + 1, 0};
  return position;
}

LogMemo::TextPosition LogMemo::PreviousPosition(TextPosition position, bool byWords) {
  if (LineCount() == 0) return {};
  if (position.column > 0) {
    const QTextLayout& layout = LaidOut(position.line);
    return {position.line,
            layout.previousCursorPosition(
                position.column, byWords ? QTextLayout::SkipWords : QTextLayout::SkipCharacters)};
  }
  if (position.line > 0) {
    return {position.line - 1, static_cast<int>(LaidOut(position.line - 1).text().size())};
  }
  return position;
}

// Rows as the system's setting says per notch; a touchpad's small steps add
// up to rows.
void LogMemo::wheelEvent(QWheelEvent* event) {
  wheelRemainder_ += event->angleDelta().y() * QApplication::wheelScrollLines();
  const int rows = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
  wheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
  if (rows != 0) MoveTo(RowsFrom(top_, -rows));
  event->accept();
}

// A click right after a double-click selects the line, as text views do.
void LogMemo::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const TextPosition position = PositionAt(point);
  if (sinceDoubleClick_.isValid() &&
      sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
      (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    sinceDoubleClick_.invalidate();
    if (selection_.SelectLine(position.line)) SelectionChanged();
    OfferSelection();
    return;
  }
  const TextPosition caret = selection_.Cursor();
  selection_.PressAt(position, event->modifiers().testFlag(Qt::ShiftModifier));
  goalX_.reset();
  RestartCaretBlink();
  SelectionChanged();
  if (position != caret) LogMemoAccessible::CaretMoved(*this);
  selecting_ = true;
  dragPoint_ = point;
}

// Held above or below the text, a drag scrolls by itself until it comes
// back or ends.
void LogMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return;
  dragPoint_ = event->position().toPoint();
  const bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
  if (outside && !autoScroll_.isActive()) {
    autoScroll_.start();
    AutoScroll();
    return;
  }
  if (!outside) autoScroll_.stop();
  DragTo(PositionAt(dragPoint_));
}

void LogMemo::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  selection_.EndDrag();
  autoScroll_.stop();
  OfferSelection();
}

// Where the system has a selection of its own (X11), what is selected is
// offered there, as text views do.
void LogMemo::OfferSelection() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!HasSelection() || !clipboard->supportsSelection()) return;
  try {
    clipboard->setMimeData(new LogClipboardData(SelectedUtf8()), QClipboard::Selection);
  } catch (const std::bad_alloc& failure) {
    ReportFailure(window(), failure);
  }
}

void LogMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  doubleClickPoint_ = event->position().toPoint();
  sinceDoubleClick_.start();
  if (selection_.SelectWordAt(PositionAt(doubleClickPoint_))) SelectionChanged();
  OfferSelection();
  selecting_ = true;
}

// popup(), not exec(): a menu's own event loop inside a run's look at the
// event loop would hold the run until the menu closes.
void LogMemo::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(QStringLiteral("&Kopieren"), this, &LogMemo::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(HasSelection());
  menu->addSeparator();
  QAction* all = menu->addAction(QStringLiteral("Alles ausw\u00e4hlen"), this, &LogMemo::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(LineCount() > 0);
  menu->popup(event->globalPos());
}

void LogMemo::scrollContentsBy(int, int) { viewport()->update(); }

const QTextLayout& LogMemo::LaidOut(int index) {
  if (const QTextLayout* cached = layouts_.object(index)) return *cached;
  auto* layout = new QTextLayout(DisplayText(Line(index)), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  const qreal width = TextWidth();
  qreal height = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout->endLayout();
  layouts_.insert(index, layout);
  return *layout;
}

qreal LogMemo::TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

qreal LogMemo::TextHeight() const { return std::max(1, viewport()->height() - 2 * kMargin); }

qreal LogMemo::RowHeight(RowPosition row) { return LaidOut(row.line).lineAt(row.row).height(); }

qreal LogMemo::RowTop(RowPosition row) { return LaidOut(row.line).lineAt(row.row).y(); }

std::optional<LogMemo::RowPosition> LogMemo::NextRow(RowPosition row) {
  if (row.row + 1 < RowCount(row.line)) return RowPosition{row.line, row.row + 1};
  if (row.line + 1 < LineCount()) return RowPosition{row.line + 1, 0};
  return std::nullopt;
}

std::optional<LogMemo::RowPosition> LogMemo::PreviousRow(RowPosition row) {
  if (row.row > 0) return RowPosition{row.line, row.row - 1};
  if (row.line > 0) return RowPosition{row.line - 1, RowCount(row.line - 1) - 1};
  return std::nullopt;
}

LogMemo::RowPosition LogMemo::LastRow() {
  if (LineCount() == 0) return {};
  return {LineCount() - 1, RowCount(LineCount() - 1) - 1};
}

// The rows from one row on, up or down, as many as the view holds whole:
// the last of them. Paging, the end of the scroll range and the last row
// seen are all this one count.
LogMemo::RowPosition LogMemo::FarthestRowInView(RowPosition from, Direction direction) {
  const auto step = [&](RowPosition row) {
    return direction == Direction::Down ? NextRow(row) : PreviousRow(row);
  };
  RowPosition farthest = from;
  qreal used = RowHeight(from);
  for (auto row = step(from); row; row = step(*row)) {
    used += RowHeight(*row);
    if (used > TextHeight()) break;
    farthest = *row;
  }
  return farthest;
}

// The highest top row from which the last row is still wholly seen.
LogMemo::RowPosition LogMemo::EndRow() {
  if (LineCount() == 0) return LastRow();
  return FarthestRowInView(LastRow(), Direction::Up);
}

// The last row wholly seen becomes the top row, so the page moves by the
// view's height less a row and no row is left out.
LogMemo::RowPosition LogMemo::PageDownRow() {
  const RowPosition last = LastWhollyVisibleRow();
  if (last != top_) return last;
  return RowsFrom(top_, 1);
}

// The top row becomes the last row wholly seen.
LogMemo::RowPosition LogMemo::PageUpRow() {
  if (LineCount() == 0) return {};
  const RowPosition top = FarthestRowInView(top_, Direction::Up);
  if (top != top_) return top;
  return RowsFrom(top_, -1);
}

LogMemo::RowPosition LogMemo::RowsFrom(RowPosition row, int count) {
  if (LineCount() == 0) return {};
  for (; count > 0; --count) {
    const auto next = NextRow(row);
    if (!next) break;
    row = *next;
  }
  for (; count < 0; ++count) {
    const auto previous = PreviousRow(row);
    if (!previous) break;
    row = *previous;
  }
  return row;
}

// No place below the end: the last row stays at the bottom of a full view.
void LogMemo::MoveTo(RowPosition row) {
  ShowPendingLines();
  if (LineCount() == 0) {
    row = {};
  } else {
    if (row.line >= LineCount()) row = end_;
    row.row = std::clamp(row.row, 0, RowCount(row.line) - 1);
  }
  top_ = std::min(row, end_);
  topText_ = {top_.line, LineCount() == 0 ? 0 : RowStart(top_)};
  SyncScrollBar();
  viewport()->update();
}

int LogMemo::RowStart(RowPosition row) {
  const QTextLayout& layout = LaidOut(row.line);
  return row.row < layout.lineCount() ? layout.lineAt(row.row).textStart() : 0;
}

void LogMemo::OnScrollBarAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      MoveTo(RowsFrom(top_, 1));
      break;
    case QAbstractSlider::SliderSingleStepSub:
      MoveTo(RowsFrom(top_, -1));
      break;
    case QAbstractSlider::SliderPageStepAdd:
      MoveTo(PageDownRow());
      break;
    case QAbstractSlider::SliderPageStepSub:
      MoveTo(PageUpRow());
      break;
    case QAbstractSlider::SliderToMinimum:
      MoveTo({});
      break;
    case QAbstractSlider::SliderToMaximum:
      MoveTo(end_);
      break;
    default:
      return;
  }
  // The bar goes on to set the value it computed itself; it is told ours.
  verticalScrollBar()->setSliderPosition(ScrollBarValue());
}

// Only a drag of the thumb or a click the bar handles by itself lands here
// with a value of its own: a line, or the end at the bar's end.
void LogMemo::OnScrollBarValue(int value) {
  if (updatingBar_ || value == ScrollBarValue()) return;
  if (value >= verticalScrollBar()->maximum()) {
    top_ = end_;
  } else {
    top_ = std::min(RowPosition{value, 0}, end_);
  }
  topText_ = {top_.line, LineCount() == 0 ? 0 : RowStart(top_)};
  viewport()->update();
}

// The line at the top, and the bar's end for the end: the thumb then sits at
// the bottom exactly when the last row is shown.
int LogMemo::ScrollBarValue() const {
  if (top_ >= end_) return verticalScrollBar()->maximum();
  return top_.line;
}

void LogMemo::SyncScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  const QScopedValueRollback<bool> updating(updatingBar_, true);
  bar->setValue(ScrollBarValue());
}

void LogMemo::UpdateScrollRange() {
  shownLines_ = LineCount();
  end_ = EndRow();
  top_ = std::min(top_, end_);
  QScrollBar* bar = verticalScrollBar();
  const QScopedValueRollback<bool> updating(updatingBar_, true);
  bar->setPageStep(std::max(1, static_cast<int>(TextHeight()) / fontMetrics().lineSpacing()));
  // One more step when the end is inside a line, so that the bar's end is
  // the end of the text.
  bar->setRange(0, end_.line + (end_.row > 0 ? 1 : 0));
  bar->setValue(ScrollBarValue());
}

void LogMemo::ForgetLayouts() {
  layouts_.clear();
  if (top_.line < LineCount()) top_.row = std::min(top_.row, RowCount(top_.line) - 1);
  UpdateScrollRange();
  viewport()->update();
}

void LogMemo::SelectionChanged() {
  viewport()->update();
  LogMemoAccessible::SelectionChanged(*this);
}

void LogMemo::DragTo(TextPosition position) {
  selection_.DragTo(position);
  SelectionChanged();
}

void LogMemo::AutoScroll() {
  if (!selecting_) {
    autoScroll_.stop();
    return;
  }
  if (dragPoint_.y() < 0) MoveTo(RowsFrom(top_, -1));
  if (dragPoint_.y() >= viewport()->height()) MoveTo(RowsFrom(top_, 1));
  const QPoint inside(dragPoint_.x(), std::clamp(dragPoint_.y(), 0, viewport()->height() - 1));
  DragTo(PositionAt(inside));
}

}  // namespace kalvoran
