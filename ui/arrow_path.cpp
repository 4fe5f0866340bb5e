/*
 * Builds the arrow once in its drawing's own coordinates, then maps a copy onto the box asked for.
 * Width and height are scaled separately, so the caller's box decides the proportions.
 */
#include "arrow_path.h"

#include <QTransform>

namespace kalvoran {
namespace {

// M263.84,329.06 L263.84,502.47 C241.74,498.60 220.51,491.80 201.41,482.03
// L263.84,600.03 L263.84,601.28 L264.50,601.28 L308.81,685.03 L416.22,482.03
// C396.73,491.75 375.23,498.53 352.97,502.41 L352.97,329.06 L263.84,329.06 Z
QPainterPath ArrowOutline() {
  QPainterPath path;
  path.moveTo(263.84, 329.06);
  path.lineTo(263.84, 502.47);
  path.cubicTo(241.74, 498.60, 220.51, 491.80, 201.41, 482.03);
  path.lineTo(263.84, 600.03);
  path.lineTo(263.84, 601.28);
  path.lineTo(264.50, 601.28);
  path.lineTo(308.81, 685.03);
  path.lineTo(416.22, 482.03);
  path.cubicTo(396.73, 491.75, 375.23, 498.53, 352.97, 502.41);
  path.lineTo(352.97, 329.06);
  path.lineTo(263.84, 329.06);
  path.closeSubpath();
  return path;
}

}  // namespace

QPainterPath ArrowPath(const QRectF& box) {
  static const QPainterPath outline = ArrowOutline();
  const QRectF bounds = outline.boundingRect();
  QTransform stretch;
  // The steps act on a point in reverse order: move the outline to the origin, scale it, then move
  // it to the box. For a 50 by 50 box at (0, 0), the tip (308.81, 685.03) lands at about (25, 50).
  stretch.translate(box.left(), box.top());
  stretch.scale(box.width() / bounds.width(), box.height() / bounds.height());
  stretch.translate(-bounds.left(), -bounds.top());
  return stretch.map(outline);
}

}  // namespace kalvoran
