#include "drop_target.h"

#include <QAccessibleEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSysInfo>
#include <QUrl>
#include <utility>

#include "accessibility.h"
#include "arrow_path.h"
#include "log_memo_accessible.h"

namespace kalvoran {
namespace {

constexpr qreal kCornerRadius = 11;
constexpr qreal kArrowSize = 50;
constexpr qreal kTextBandHeight = 50;
constexpr qreal kTextSideSpacing = 10;
constexpr qreal kHoverLift = -20;
constexpr int kHoverCycleMs = 600;
constexpr qreal kDisabledOpacity = 0.6;

const QString kDescription = QStringLiteral(
    "Preisdateien oder Ordner hierher ziehen, oder mit Eingabe, Leertaste oder "
    "Klick Dateien ausw\u00e4hlen. Sie werden in Semikolon-getrennte Dateien "
    "umgewandelt.");

// Left, bottom and right edge, open at the top, with rounded bottom corners.
QPainterPath FramePath(const QRectF& area) {
  const QRectF r = area.adjusted(0.5, 0, -0.5, -0.5);
  const qreal d = 2 * kCornerRadius;
  QPainterPath frame;
  frame.moveTo(r.left(), r.top());
  frame.lineTo(r.left(), r.bottom() - kCornerRadius);
  frame.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 180, 90);
  frame.lineTo(r.right() - kCornerRadius, r.bottom());
  frame.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 270, 90);
  frame.lineTo(r.right(), r.top());
  return frame;
}

#ifndef Q_OS_WIN
// The bytes of the path of a "file:" URI, or nothing for any other line of
// a URI list: another scheme, another host, a comment.
std::string LocalFilePath(const QByteArray& uri) {
  constexpr char kScheme[] = "file:";
  if (!uri.toLower().startsWith(kScheme)) return {};
  QByteArray rest = uri.mid(sizeof kScheme - 1);
  if (rest.startsWith("//")) {
    const qsizetype pathStart = rest.indexOf('/', 2);
    if (pathStart < 0) return {};
    // The machine's name is asked only of a URI that names a host: a drop
    // of thousands of files names none.
    const QByteArray host = rest.mid(2, pathStart - 2).toLower();
    if (!host.isEmpty() && host != "localhost" &&
        host != QSysInfo::machineHostName().toUtf8().toLower()) {
      return {};
    }
    rest = rest.mid(pathStart);
  }
  const qsizetype end = rest.indexOf('#');
  const QByteArray path = QByteArray::fromPercentEncoding(end < 0 ? rest : rest.left(end));
  if (!path.startsWith('/')) return {};
  return path.toStdString();
}
#endif

}  // namespace

DropTarget::DropTarget(QWidget* parent) : QWidget(parent) {
  InstallAccessibility();
  setAcceptDrops(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Dateien umwandeln"));
  setAccessibleDescription(kDescription);
  hover_.setStartValue(0.0);
  hover_.setKeyValueAt(0.5, kHoverLift);
  hover_.setEndValue(0.0);
  hover_.setDuration(kHoverCycleMs);
  hover_.setLoopCount(-1);
  connect(&hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    topMargin_ = value.toReal();
    update();
  });
}

void DropTarget::SetText(const QString& text) {
  text_ = text;
  if (std::exchange(attention_, false) || accessibleDescription() != kDescription) {
    setAccessibleDescription(kDescription);
  }
  update();
}

// The outcome leads the description, so that a reader who comes back to
// the area later hears it first.
void DropTarget::ShowOutcome(const QString& text, bool attention) {
  text_ = text;
  attention_ = attention;
  setAccessibleDescription(text + QStringLiteral(". ") + kDescription);
  update();
  QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
  LogMemoAccessible::Announce(changed);
  QAccessibleEvent alert(this, QAccessible::Alert);
  LogMemoAccessible::Announce(alert);
}

bool DropTarget::IsHoverAnimationRunning() const {
  return hover_.state() == QAbstractAnimation::Running;
}

void DropTarget::SetHoverAnimationTime(int milliseconds) { hover_.setCurrentTime(milliseconds); }

NativePaths DropTarget::DroppedPaths(const QMimeData* data) {
  NativePaths paths;
  if (!data || !data->hasUrls()) return paths;
#ifdef Q_OS_WIN
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) paths.push_back(QDir::toNativeSeparators(path).toStdString());
  }
#else
  // A name is bytes here. Read through QUrl and QString, one that is not
  // UTF-8 would lose them, so the list is decoded to bytes directly.
  for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
    std::string path = LocalFilePath(line.trimmed());
    if (!path.empty()) paths.push_back(std::move(path));
  }
#endif
  return paths;
}

void DropTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(kDisabledOpacity);

  const QRectF area = QRectF(rect()).adjusted(0, topMargin_, 0, 0);
  painter.setPen(QPen(CRIMSON, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(FramePath(area));

  const QRectF arrowBox(area.center().x() - kArrowSize / 2, area.center().y() - kArrowSize / 2,
                        kArrowSize, kArrowSize);
  painter.fillPath(ArrowPath(arrowBox), CRIMSON);

  QFont oblique = font();
  oblique.setItalic(true);
  oblique.setBold(false);
  painter.setFont(oblique);
  // The faded look of a disabled area comes from the opacity alone.
  painter.setPen(attention_ ? CRIMSON : palette().color(QPalette::Active, QPalette::WindowText));
  const QRectF band(area.left() + kTextSideSpacing, area.bottom() - kTextBandHeight,
                    area.width() - 2 * kTextSideSpacing, kTextBandHeight);
  // A text of two lines sits at the band's foot, clear of the arrow's tip.
  const QRectF needed = painter.boundingRect(band, Qt::AlignCenter | Qt::TextWordWrap, text_);
  const Qt::Alignment vertical = needed.height() > painter.fontMetrics().lineSpacing() * 1.5
                                     ? Qt::AlignBottom
                                     : Qt::AlignVCenter;
  painter.drawText(band, Qt::AlignHCenter | vertical | Qt::TextWordWrap, text_);

  if (hasFocus()) {
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
}

// Only a drag with at least one local file or folder is taken; a disabled
// area takes none, so no second run starts inside a run.
void DropTarget::dragEnterEvent(QDragEnterEvent* event) {
  if (!isEnabled() || DroppedPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  StartHover();
}

void DropTarget::dragMoveEvent(QDragMoveEvent* event) {
  if (!isEnabled() || DroppedPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DropTarget::dragLeaveEvent(QDragLeaveEvent*) { StopHover(); }

void DropTarget::dropEvent(QDropEvent* event) {
  StopHover();
  const NativePaths paths = DroppedPaths(event->mimeData());
  if (!isEnabled() || paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The window queues the run, and may be closed before this returns.
  const QPointer<DropTarget> self(this);
  emit filesDropped(paths);
  if (self) update();
}

void DropTarget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

void DropTarget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      emit activated();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

// A press and its release on the area, as a button takes a click.
void DropTarget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit activated();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void DropTarget::StartHover() {
  if (!IsHoverAnimationRunning()) hover_.start();
}

void DropTarget::StopHover() {
  hover_.stop();
  topMargin_ = 0;
  update();
}

}  // namespace kalvoran
