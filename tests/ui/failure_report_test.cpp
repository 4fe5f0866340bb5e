/*
 * Checks that an exception thrown while an event is being handled ends up as a readable message
 * for the user. A widget throws on a custom event, the application object catches the exception,
 * and the resulting text goes to whichever shower is installed. Before each test that is one which
 * merely collects texts, so no box opens. The tests of the real box put the former shower back and
 * press OK from a timer, because the box blocks its caller.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "failure_report_box.h"
#include "main_form.h"
#include "reporting_application.h"

namespace {

// Lies in Qt's range for user events, so the widget's ordinary events still reach QWidget::event.
constexpr auto kThrowingEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// A control whose handler fails the way a run can fail.
class FailingWidget final : public QWidget {
 public:
  explicit FailingWidget(QWidget* parent = nullptr) : QWidget(parent) {}

  QString message;
  // Takes precedence over message, which is then ignored.
  bool outOfMemory = false;
  int handled = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kThrowingEvent) return QWidget::event(event);
    // Counted before the throw, since nothing after it would run.
    ++handled;
    if (outOfMemory) throw std::bad_alloc();
    // toStdString encodes as UTF-8, so the "ß" of "Datei zu groß" travels as two bytes and has to
    // be decoded the same way to match.
    throw std::runtime_error(message.toStdString());
  }
};

}  // namespace

class FailureReportTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before every test function and every data row, so each row starts with an
  // empty list.
  void init() {
    reports_.clear();
    previous_ = kalvoran::SetFailureReportShower(
        [this](QWidget*, const QString& text) { reports_ << text; });
  }
  void cleanup() { kalvoran::SetFailureReportShower(previous_); }

  // A period is added or not according to the last character. The rows fit a boundary at the
  // period's own code, 46: space (32), "!" (33), ")" (41) and "." stay as they are, while "5"
  // (53), ":" (58) and "?" (63) gain one.
  void periodRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream-Lesefehler"
                            << "Stream-Lesefehler.";
    QTest::newRow("digit") << "Fehler 5"
                           << "Fehler 5.";
    QTest::newRow("question mark") << "Wirklich?"
                                   << "Wirklich?.";
    QTest::newRow("colon") << "Grund:"
                           << "Grund:.";
    QTest::newRow("letter beyond ASCII") << "Datei zu groß"
                                         << "Datei zu groß.";
    QTest::newRow("period") << "Schon fertig."
                            << "Schon fertig.";
    QTest::newRow("exclamation mark") << "Halt!"
                                      << "Halt!";
    QTest::newRow("parenthesis") << "(Fehler)"
                                 << "(Fehler)";
    QTest::newRow("space") << "Ende "
                           << "Ende ";
    QTest::newRow("empty") << ""
                           << "";
  }
  // Thrown from an event handler and caught by the application object.
  void periodRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    FailingWidget widget;
    widget.message = message;
    QEvent event(kThrowingEvent);
    QCoreApplication::sendEvent(&widget, &event);
    // Comparing the whole list also proves that the failure was reported exactly once.
    QCOMPARE(reports_, QStringList{shown});
  }

  // Out of memory is told in German, not as a type name.
  void outOfMemoryIsToldInGerman() {
    FailingWidget widget;
    widget.outOfMemory = true;
    QEvent event(kThrowingEvent);
    QCoreApplication::sendEvent(&widget, &event);
    QCOMPARE(reports_,
             QStringList{QStringLiteral(
                 "Nicht gen\u00fcgend Arbeitsspeicher, um den Vorgang abzuschlie\u00dfen.")});
  }

  void innermostMessageIsShown() {
    try {
      try {
        throw std::runtime_error("Stream-Lesefehler");
      } catch (...) {
        // Has to be thrown inside the handler, because it attaches the exception being handled at
        // that moment.
        std::throw_with_nested(std::runtime_error("Datei konnte nicht gelesen werden"));
      }
    } catch (const std::exception& failure) {
      kalvoran::ReportFailure(nullptr, failure);
    }
    QCOMPARE(reports_, QStringList{"Stream-Lesefehler."});
  }

  // After a failure from the event loop the program goes on as before.
  void eventLoopGoesOnAfterAFailure() {
    FailingWidget widget;
    widget.message = QStringLiteral("Stream-Lesefehler");
    // postEvent takes ownership, hence the heap. Two events are posted so that the second shows
    // the loop survived the first.
    QCoreApplication::postEvent(&widget, new QEvent(kThrowingEvent));
    QCoreApplication::postEvent(&widget, new QEvent(kThrowingEvent));
    bool later = false;
    QTimer::singleShot(0, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(widget.handled, 2);
    QCOMPARE(reports_, QStringList({"Stream-Lesefehler.", "Stream-Lesefehler."}));
  }

  // A file name that looks like markup is shown as it is.
  void reportBox() {
    QWidget parent;
    const QString text = QStringLiteral("Datei Preise <b>neu.DAT kann nicht geöffnet werden.");
    const auto box = kalvoran::MakeFailureReportBox(&parent, text);
    QCOMPARE(box->windowTitle(), QStringLiteral("Fehler"));
    QCOMPARE(box->text(), text);
    // text() returns the same string under any format, so this check is what guards against the
    // "<b>" being rendered.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
    QCOMPARE(box->parentWidget(), &parent);
  }

  // The real box is modal and goes once OK is pressed.
  void realBoxIsModalAndClosesWithOk() {
    kalvoran::SetFailureReportShower(previous_);
    bool wasModal = false;
    // Armed before the report, because ReportFailure returns only after the box closes; the timer
    // fires in the box's own event loop.
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      wasModal = box->isModal() && box->windowTitle() == QStringLiteral("Fehler");
      box->button(QMessageBox::Ok)->click();
    });
    kalvoran::ReportFailure(nullptr, std::runtime_error("Stream-Lesefehler"));
    QVERIFY(wasModal);
  }

  // The box of a failure in a control of the main window belongs to that
  // window and comes up over it, also while no window of the program is
  // active (a drop from another program).
  void realBoxStandsOverTheMainWindow() {
    kalvoran::SetFailureReportShower(previous_);
    kalvoran::TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Declared after the form so that it is destroyed first and the form never deletes a child
    // that lives on the stack.
    FailingWidget control(&form);
    control.message = QStringLiteral("Stream-Lesefehler");
    // With no active window, the parent can only be found through the control that failed.
    QApplication::setActiveWindow(nullptr);
    QWidget* parent = nullptr;
    QPoint centre;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      // Parent and position are copied out before the click, as the box may be gone once it
      // returns.
      parent = box->parentWidget();
      centre = box->frameGeometry().center();
      box->button(QMessageBox::Ok)->click();
    });
    QEvent event(kThrowingEvent);
    QCoreApplication::sendEvent(&control, &event);
    QCOMPARE(parent, &form);
    QVERIFY(form.frameGeometry().contains(centre));
  }

 private:
  QStringList reports_;
  kalvoran::FailureReportShower previous_;
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication that does not turn
// exceptions into reports.
int main(int argc, char** argv) {
  kalvoran::ReportingApplication application(argc, argv);
  FailureReportTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "failure_report_test.moc"
