#pragma once

#include <QElapsedTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <utility>

#include "native_paths.h"

class QMimeData;

namespace kalvoran {

// The arrow-shaped area that takes dropped files and folders. It paints
// itself, bobs while a drag hovers and turns a drop into a list of native
// paths; what happens with them is the window's business. A click, Enter or
// Space on it asks for files the other way.
class DropTarget final : public QWidget {
  Q_OBJECT

 public:
  explicit DropTarget(QWidget* parent = nullptr);

  QString Text() const { return text_; }
  // The text the area shows when nothing else is to be said; for screen
  // readers it is the name "Dateien umwandeln" alone.
  void SetIdleText(const QString& text);
  void SetText(const QString& text);
  // Room the text leaves on the left and right for what stands in the area
  // during a run.
  void SetTextReserve(int left, int right);

  // Where the arrow and the text are drawn at rest: the arrow's box (empty
  // when a text too tall leaves it no room), the band the text is set in,
  // and the box the text takes in it.
  struct Places {
    QRectF arrow;
    QRectF textBand;
    QRectF text;
    Qt::Alignment textAlignment;
  };
  Places PlacesIn(const QRectF& area) const;
  Places PlacesNow() const { return PlacesIn(QRectF(rect())); }
  // Presses on a place of the area are taken as meant for what stood there
  // until a moment ago (the stop button), for a double-click's time.
  void IgnoreClicksBrieflyOn(const QRect& place);
  // Screen readers hear that a run has started.
  void AnnounceRunStart();
  // What became of the last run, shown until the next one or a click; in
  // crimson when not every file was converted whole. Screen readers are
  // told at once.
  void ShowOutcome(const QString& text, bool attention);
  bool ShowsAttention() const { return attention_; }

  // The current top margin of the drawing: 0 at rest, down to -20 while a
  // drag hovers.
  qreal TopMargin() const { return topMargin_; }
  bool IsHoverAnimationRunning() const;
  // Moves the hover animation to a point of its cycle (for pictures).
  void SetHoverAnimationTime(int milliseconds);

  // The local paths that a drag carries, in its order and in native form.
  static NativePaths DroppedPaths(const QMimeData* data);

 signals:
  void filesDropped(const kalvoran::NativePaths& Files);
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void StartHover();
  void StopHover();
  void NameAfterText();
  QFont TextFont() const;
  QString DrawnText() const;

  QString text_;
  QString idleText_;
  std::pair<int, int> textReserve_{0, 0};
  bool pressed_ = false;
  QRect ignoredPlace_;
  QElapsedTimer sinceIgnored_;
  bool attention_ = false;
  qreal topMargin_ = 0;
  QVariantAnimation hover_;
};

}  // namespace kalvoran
