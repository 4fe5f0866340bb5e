/*
 * Draws a ring of spokes whose highlight a timer moves on, running from the show event to the hide
 * event. The percent does not affect the drawing: SetPercent stores it and announces it to screen
 * readers.
 */
#include "busy_indicator.h"

#include <QAccessibleValueChangeEvent>
#include <QPainter>
#include <algorithm>

#include "accessibility.h"
#include "log_memo_accessible.h"

namespace kalvoran {
namespace {

// Integer division gives 83 ms, so a full turn takes 996 ms.
constexpr int kStepMs = 1000 / BusyIndicator::SPOKES;
constexpr qreal kFaintestSpoke = 0.2;

// The colour a label's text has in the current style.
QColor LabelTextColor(const QWidget& widget) {
  // Naming the Active group keeps the colour the same when the widget is disabled or its window
  // inactive.
  return widget.palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  InstallAccessibility();
  setAccessibleName(QStringLiteral("Fortschritt der Umwandlung"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_.setInterval(kStepMs);
  connect(&turn_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % SPOKES;
    update();
  });
}

void BusyIndicator::SetPercent(int percent) {
  if (percent == percent_) return;
  percent_ = percent;
  // Clamped as in the accessible interface's currentValue(), so the event and a later query agree.
  QAccessibleValueChangeEvent changed(this, std::max(percent, 0));
  LogMemoAccessible::Announce(changed);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal radius = std::min(width(), height()) / 2.0;
  const qreal inner = radius * 0.45;
  const qreal outer = radius * 0.95;
  QPen pen(LabelTextColor(*this), std::max(1.5, radius / 7));
  pen.setCapStyle(Qt::RoundCap);
  // An integer centre falls half a unit short for odd sizes: 61 wide gives 30, and the middle is
  // 30.5.
  painter.translate(rect().center() + QPointF(0.5, 0.5));
  for (int spoke = 0; spoke < SPOKES; ++spoke) {
    // The highlighted spoke is full, those behind it fade out.
    const int behind = (step_ - spoke + SPOKES) % SPOKES;
    // Opacity runs from 1.0 at the highlight to 0.2 at the spoke 11 behind.
    painter.setOpacity(1.0 - (1.0 - kFaintestSpoke) * behind / (SPOKES - 1));
    painter.setPen(pen);
    painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
    painter.rotate(360.0 / SPOKES);
  }
}

void BusyIndicator::showEvent(QShowEvent* event) {
  turn_.start();
  QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  turn_.stop();
  QWidget::hideEvent(event);
}

}  // namespace kalvoran
