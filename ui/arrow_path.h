#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kalvoran {

// The drop area's downward arrow, stretched to fill box.
QPainterPath ArrowPath(const QRectF& box);

}  // namespace kalvoran
