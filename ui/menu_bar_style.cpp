/*
 * Hands drawing on to the proxied style, after changing the state of a menu bar title that is
 * selected but not sunken.
 */
#include "menu_bar_style.h"

#include <QStyleOptionMenuItem>

namespace kalvoran {

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element == CE_MenuBarItem && item && (item->state & State_Selected) &&
      !(item->state & State_Sunken)) {
    // The option arrives const, so the flag is set on a copy.
    QStyleOptionMenuItem current(*item);
    current.state |= State_Sunken;
    QProxyStyle::drawControl(element, &current, painter, widget);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

}  // namespace kalvoran
