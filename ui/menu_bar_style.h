#pragma once

#include <QProxyStyle>

namespace kalvoran {

// Draws a menu bar title that the keyboard (Alt, arrow keys) or the mouse
// has made current as highlighted, as if its menu were open. Some styles
// highlight a title only while its menu is open, so after Alt alone nothing
// showed where the keyboard was.
class MenuBarStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

}  // namespace kalvoran
