#include "drop_target.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "accessibility.h"
#include "arrow_path.h"
#include "log_memo_accessible.h"
#include "platform/dragged_paths.h"

namespace kalvoran {
namespace {

constexpr qreal kCornerRadius = 11;
constexpr qreal kArrowSize = 50;
constexpr qreal kTextBandHeight = 50;
constexpr qreal kTextSideSpacing = 10;
constexpr qreal kHoverLift = -20;
constexpr int kHoverCycleMs = 600;
constexpr qreal kDisabledOpacity = 0.6;

const QString kName = QStringLiteral("Dateien umwandeln");
// A dropped folder is not searched: the run names it in the log and goes on.
const QString kDescription = QStringLiteral(
    "Preisdateien hierher ziehen, oder mit Eingabe, Leertaste oder Klick Dateien "
    "ausw\u00e4hlen. Sie werden in Semikolon-getrennte Dateien umgewandelt. Ein Ordner wird "
    "nicht durchsucht; das Protokoll nennt ihn.");
const QString kRunningDescription = QStringLiteral(
    "Die Umwandlung l\u00e4uft; bis sie fertig ist, nimmt die Fl\u00e4che keine Dateien an. "
    "Esc oder \u201eLauf abbrechen\u201c h\u00e4lt sie nach dem aktuellen Datensatz an.");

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

}  // namespace

DropTarget::DropTarget(QWidget* parent) : QWidget(parent) {
  InstallAccessibility();
  setAcceptDrops(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(kName);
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

void DropTarget::SetIdleText(const QString& text) {
  idleText_ = text;
  SetText(text);
}

void DropTarget::SetText(const QString& text) {
  text_ = text;
  attention_ = false;
  const QString description = isEnabled() ? kDescription : kRunningDescription;
  if (accessibleDescription() != description) setAccessibleDescription(description);
  NameAfterText();
  update();
}

// A screen reader hears what the area shows: its name alone for the usual
// text, and the name with what it shows instead (how far a run is, how it
// ended).
void DropTarget::NameAfterText() {
  const QString name = text_ == idleText_ ? kName : kName + QStringLiteral(": ") + text_;
  if (accessibleName() != name) setAccessibleName(name);
}

void DropTarget::AnnounceRunStart() {
  setAccessibleName(kName + QStringLiteral(": Umwandlung l\u00e4uft"));
  QAccessibleEvent alert(this, QAccessible::Alert);
  LogMemoAccessible::Announce(alert);
}

// The outcome leads the description, so that a reader who comes back to
// the area later hears it first.
void DropTarget::ShowOutcome(const QString& text, bool attention) {
  text_ = text;
  attention_ = attention;
  setAccessibleDescription(text + QStringLiteral(". ") + kDescription);
  NameAfterText();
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
  if (!data || !data->hasUrls()) return {};
  return LocalPathsOfUrls(*data);
}

void DropTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(kDisabledOpacity);

  const QRectF area = QRectF(rect()).adjusted(0, topMargin_, 0, 0);
  painter.setPen(QPen(CRIMSON, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(FramePath(area));

  painter.setFont(TextFont());
  const Places places = PlacesIn(area);
  if (!places.arrow.isEmpty()) painter.fillPath(ArrowPath(places.arrow), CRIMSON);

  // The faded look of a disabled area comes from the opacity alone.
  painter.setPen(attention_ ? CRIMSON : palette().color(QPalette::Active, QPalette::WindowText));
  painter.drawText(places.textBand, Qt::AlignHCenter | places.textAlignment | Qt::TextWordWrap,
                   DrawnText());

  // A ring that is seen: two units of the highlight colour inside the frame.
  if (hasFocus()) {
    painter.setOpacity(1);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kCornerRadius - 3,
                            kCornerRadius - 3);
  }
}

QFont DropTarget::TextFont() const {
  QFont oblique = font();
  oblique.setItalic(true);
  oblique.setBold(false);
  return oblique;
}

// A number keeps its unit when the text wraps ("42 %"); the text itself,
// as screen readers get it, stays as it is.
QString DropTarget::DrawnText() const {
  QString drawn = text_;
  return drawn.replace(QStringLiteral(" %"), QStringLiteral("\u00a0%"));
}

DropTarget::Places DropTarget::PlacesIn(const QRectF& area) const {
  const QFontMetricsF metrics(TextFont());
  // Beside the stop button and the busy indicator while they stand in the
  // area, so that a long text wraps between them instead of running under.
  const qreal left = area.left() + std::max<qreal>(kTextSideSpacing, textReserve_.first);
  const qreal right = area.right() - std::max<qreal>(kTextSideSpacing, textReserve_.second);
  QRectF band(left, area.bottom() - kTextBandHeight, std::max<qreal>(right - left, 1),
              kTextBandHeight);
  // A text of two lines sits at the band's foot, clear of the arrow's tip;
  // one taller than the band (a large system font) takes more of the area.
  const QRectF needed = metrics.boundingRect(band, Qt::AlignCenter | Qt::TextWordWrap, DrawnText());
  const bool severalLines = needed.height() > metrics.lineSpacing() * 1.5;
  if (needed.height() > band.height()) band.setTop(band.bottom() - needed.height());
  Places places;
  places.textBand = band;
  places.textAlignment = severalLines ? Qt::AlignBottom : Qt::AlignVCenter;
  const qreal textTop =
      severalLines ? band.bottom() - needed.height() : band.center().y() - needed.height() / 2;
  places.text =
      QRectF(band.center().x() - needed.width() / 2, textTop, needed.width(), needed.height());
  // Centred, unless the text would reach into it: then it moves up as far
  // as the text needs. A text that leaves no room above it at all (a long
  // note in a large system font) is drawn without the arrow, never under it.
  const qreal highest = area.top() + 2 + kArrowSize / 2;
  const qreal arrowCentre = std::min(area.center().y(), textTop - kArrowSize / 2);
  if (arrowCentre >= highest) {
    places.arrow = QRectF(area.center().x() - kArrowSize / 2, arrowCentre - kArrowSize / 2,
                          kArrowSize, kArrowSize);
  }
  return places;
}

void DropTarget::SetTextReserve(int left, int right) {
  if (textReserve_ == std::pair{left, right}) return;
  textReserve_ = {left, right};
  update();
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
  // The window only queues the run: it starts after this event has returned.
  emit filesDropped(paths);
  update();
}

void DropTarget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    pressed_ = false;
    if (!isEnabled()) {
      setAccessibleDescription(kRunningDescription);
    } else if (accessibleDescription() == kRunningDescription) {
      setAccessibleDescription(kDescription);
    }
    update();
  }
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

void DropTarget::IgnoreClicksBrieflyOn(const QRect& place) {
  ignoredPlace_ = place;
  sinceIgnored_.start();
}

// A press and its release on the area, as a button takes a click. A press
// on the place of the stop button just after it went belongs to the button
// (a click meant to stop a run that ended that moment): it opens no dialog.
void DropTarget::mousePressEvent(QMouseEvent* event) {
  const bool meantForTheButton = sinceIgnored_.isValid() &&
                                 sinceIgnored_.elapsed() < QApplication::doubleClickInterval() &&
                                 ignoredPlace_.contains(event->position().toPoint());
  pressed_ = event->button() == Qt::LeftButton && !meantForTheButton;
  QWidget::mousePressEvent(event);
}

void DropTarget::mouseReleaseEvent(QMouseEvent* event) {
  const bool pressedHere = std::exchange(pressed_, false);
  if (event->button() == Qt::LeftButton && pressedHere &&
      rect().contains(event->position().toPoint())) {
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
