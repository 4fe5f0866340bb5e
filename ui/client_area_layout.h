#pragma once

#include <QRect>
#include <QSize>

namespace kalvoran {

// Where the controls sit in a client area of a given size.
struct ClientAreaLayout {
  QRect log;
  QRect dropTarget;
  QRect busyIndicator;
  QRect stopButton;
};

inline constexpr QSize DESIGN_CLIENT_SIZE{551, 313};
inline constexpr int DROP_TARGET_HEIGHT = 116;
inline constexpr QRect DESIGN_INDICATOR_RECT{422, 54, 61, 39};

// The drop area keeps its height across the full width, the log takes the
// rest, and the busy indicator scales with the client area. The stop button,
// at its own size, faces the indicator across the arrow, level with its top.
ClientAreaLayout LayoutClientArea(QSize client, QSize stopButton = {});

}  // namespace kalvoran
