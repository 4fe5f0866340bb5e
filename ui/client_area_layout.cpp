/*
 * Computes the control rectangles from the client size alone, without touching a widget. The
 * spinner is scaled from the design size first, because the stop button's place is derived from
 * it.
 */
#include "client_area_layout.h"

#include <algorithm>
#include <cmath>

namespace kalvoran {
namespace {

int Scaled(int designValue, int actual, int design) {
  return static_cast<int>(std::lround(static_cast<double>(designValue) * actual / design));
}

}  // namespace

ClientAreaLayout LayoutClientArea(QSize client, QSize stopButton) {
  const int width = client.width();
  const int height = client.height();
  // A client area lower than the drop area gives it all its height, which leaves the log a height
  // of 0 rather than a negative one.
  const int dropHeight = std::min(DROP_TARGET_HEIGHT, height);
  const int designWidth = DESIGN_CLIENT_SIZE.width();
  const int designHeight = DESIGN_CLIENT_SIZE.height();
  const QRect& indicator = DESIGN_INDICATOR_RECT;
  const QRect spinner(Scaled(indicator.left(), width, designWidth),
                      Scaled(indicator.top(), height, designHeight),
                      Scaled(indicator.width(), width, designWidth),
                      Scaled(indicator.height(), height, designHeight));
  // Mirrors the spinner's centre: at width 551 it is 422 + 30 = 452, so the button centres on 99.
  // In a narrow window the button stops at the left edge.
  const int stopCentre = width - (spinner.left() + spinner.width() / 2);
  const int stopLeft = std::max(0, stopCentre - stopButton.width() / 2);
  return ClientAreaLayout{
      QRect(0, dropHeight, width, height - dropHeight),
      QRect(0, 0, width, dropHeight),
      spinner,
      QRect(QPoint(stopLeft, spinner.top()), stopButton),
  };
}

}  // namespace kalvoran
