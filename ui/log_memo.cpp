#include "log_memo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace kalvoran {
namespace {

constexpr int kMargin = 4;
// Enough for every line of a tall screen plus the lines at the end that
// decide the scroll range; each layout holds the shaped glyphs of its line.
constexpr int kCachedLayouts = 256;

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
  verticalScrollBar()->setSingleStep(1);
  viewport()->setCursor(Qt::IBeamCursor);
  showPending_.setSingleShot(true);
  showPending_.setInterval(0);
  connect(&showPending_, &QTimer::timeout, this, &LogMemo::ShowPendingLines);
}

// Called for every log line of a run: only the store and a timer, so a line
// costs about as much as copying its bytes.
void LogMemo::AppendLine(std::string_view utf8) {
  lines_.Append(utf8);
  emit lineAppended();
  if (!showPending_.isActive()) showPending_.start();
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
  UpdateScrollRange();
  // Lines added below a full picture are out of sight; only the scroll bar
  // changes then.
  if (roomBelow_) viewport()->update();
}

int LogMemo::FirstVisibleLine() const { return verticalScrollBar()->value(); }

QString LogMemo::SelectedText() const {
  const auto [from, to] = std::minmax(anchor_, cursor_);
  QStringList parts;
  for (int line = from.line; line <= to.line && line < LineCount(); ++line) {
    const QString text = Line(line);
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : static_cast<int>(text.size());
    parts << text.mid(start, end - start);
  }
  return parts.join(QLatin1Char('\n'));
}

void LogMemo::Select(TextPosition from, TextPosition to) {
  anchor_ = from;
  cursor_ = to;
  viewport()->update();
}

void LogMemo::SelectAll() { Select({}, EndOfText()); }

void LogMemo::CopySelection() const {
  if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

LogMemo::TextPosition LogMemo::PositionAt(QPoint point) {
  const int first = FirstVisibleLine();
  if (LineCount() == 0) return {};
  if (point.y() < kMargin) return {first, 0};
  qreal top = kMargin;
  for (int index = first; index < LineCount(); ++index) {
    const QTextLayout& layout = LaidOut(index);
    const qreal height = layout.boundingRect().height();
    if (point.y() < top + height) {
      for (int row = 0; row < layout.lineCount(); ++row) {
        const QTextLine line = layout.lineAt(row);
        if (point.y() < top + line.y() + line.height() || row == layout.lineCount() - 1) {
          return {index, line.xToCursor(point.x() - kMargin)};
        }
      }
    }
    top += height;
  }
  return EndOfText();
}

void LogMemo::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const int first = FirstVisibleLine();
  const qreal bottom = viewport()->height();
  qreal top = kMargin;
  int index = first;
  for (; index < LineCount() && top < bottom; ++index) {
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
    }
    layout.draw(&painter, QPointF(kMargin, top), selection);
    top += layout.boundingRect().height();
  }
  visibleLines_ = index - first;
  roomBelow_ = top < bottom;
}

void LogMemo::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ForgetLayouts();
}

void LogMemo::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) ForgetLayouts();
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
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case Qt::Key_Home:
      bar->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      ShowPendingLines();
      bar->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void LogMemo::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TextPosition position = PositionAt(event->position().toPoint());
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = position;
  SetCursor(position);
  selecting_ = true;
}

// Dragging above or below the text scrolls it a line per move.
void LogMemo::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return;
  QPoint point = event->position().toPoint();
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() >= viewport()->height()) {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
  SetCursor(PositionAt(point));
}

void LogMemo::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (HasSelection() && clipboard->supportsSelection()) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
}

void LogMemo::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LogMemo::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Kopieren"), this, &LogMemo::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(HasSelection());
  menu.addSeparator();
  QAction* all = menu.addAction(QStringLiteral("Alles ausw\u00e4hlen"), this, &LogMemo::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(LineCount() > 0);
  menu.exec(event->globalPos());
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

// The last position of the scroll bar shows the last lines that fit, so the
// end of the log is never scrolled out of sight.
void LogMemo::UpdateScrollRange() {
  const int count = LineCount();
  const int height = viewport()->height();
  int fitting = 0;
  qreal used = kMargin;
  for (int index = count - 1; index >= 0; --index) {
    used += LaidOut(index).boundingRect().height();
    if (used > height) break;
    ++fitting;
  }
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(1, (height - kMargin) / fontMetrics().lineSpacing()));
  bar->setRange(0, std::max(0, count - std::max(fitting, 1)));
  shownLines_ = count;
}

void LogMemo::ForgetLayouts() {
  layouts_.clear();
  UpdateScrollRange();
  viewport()->update();
}

void LogMemo::SetCursor(TextPosition position) {
  cursor_ = position;
  viewport()->update();
}

LogMemo::TextPosition LogMemo::EndOfText() const {
  if (LineCount() == 0) return {};
  return {LineCount() - 1, static_cast<int>(Line(LineCount() - 1).size())};
}

}  // namespace kalvoran
