#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QMessageBox;
class QWidget;

namespace kalvoran {

// The default report of a failure that escaped an event handler: a modal box
// captioned "Fehler" with the error icon and one OK button. Afterwards the
// program goes on.
std::unique_ptr<QMessageBox> MakeFailureReportBox(QWidget* parent, const QString& text);

// How the report is shown over parent (none: over no window); tests put a
// recorder here so that nothing blocks.
using FailureReportShower = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the shower and returns the one in place before.
FailureReportShower SetFailureReportShower(FailureReportShower shower);

// The report comes up centred over parent, the window whose handler failed,
// even while another program is active, as during a drop from a file
// manager.
void ReportFailure(QWidget* parent, const std::exception& failure);
// For a thrown value that is no std::exception.
void ReportUnknownFailure(QWidget* parent);

// Runs an event handler of parent's; whatever it throws is reported and goes
// no further, so it never unwinds through the toolkit's own code.
template <typename Handler>
void ReportingFailures(QWidget* parent, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ReportFailure(parent, failure);
  } catch (...) {
    ReportUnknownFailure(parent);
  }
}

}  // namespace kalvoran
