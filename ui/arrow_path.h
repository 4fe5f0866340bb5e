#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace kalvoran {

// The colour of the drop area's frame and arrow, and of the program's icon.
inline const QColor CRIMSON(0xDC, 0x14, 0x3C);

// The drop area's downward arrow, stretched to fill box.
QPainterPath ArrowPath(const QRectF& box);

}  // namespace kalvoran
