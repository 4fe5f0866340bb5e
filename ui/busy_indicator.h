#pragma once

#include <QTimer>
#include <QWidget>

namespace kalvoran {

// A spinner of twelve spokes whose highlight travels round while it is
// visible, drawn in the text colour of a label.
class BusyIndicator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int SPOKES = 12;

  explicit BusyIndicator(QWidget* parent = nullptr);

  int HighlightedSpoke() const { return step_; }

  // How much of the run is done, in percent, or -1 while that is not known.
  // Screen readers read the spinner as a progress bar with this value.
  int Percent() const { return percent_; }
  void SetPercent(int percent);
  bool IsTurning() const { return turn_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer turn_;
  int step_ = 0;
  int percent_ = -1;
};

}  // namespace kalvoran
