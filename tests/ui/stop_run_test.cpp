#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "busy_indicator.h"
#include "drop_target.h"
#include "form_controls.h"
#include "log_memo.h"
#include "main_form.h"
#include "price_files.h"

using kalvoran::TMainForm;
using namespace kalvoran::testing;

namespace {

QStringList Log(const TMainForm& form) {
  QStringList lines;
  for (int i = 0; i < MainMemoOf(form)->LineCount(); ++i) lines << MainMemoOf(form)->Line(i);
  return lines;
}

QStringList ConvertedLines(const QString& input, int count) {
  return {"Datei \"" + input + "\" wird bearbeitet",
          "Datei Format von \"" + input + "\" ist PD 2012.",
          "Schreibe Zeilen in Datei " + input + ".csv.",
          QString::number(count) + " Zeilen in Datei " + input + ".csv geschrieben.",
          "Datei \"" + input + "\" konvertiert."};
}

// Drops the files on the window and waits for the run to end. stopWhen is
// asked at every log line, as it is added, and whenever the run hands the
// event loop its messages; the first time it says yes, stop stops the run.
// Asking at the line itself makes the stop land where the test means it,
// however fast the machine converts the records after that line.
void DropAndStop(TMainForm& form, const QStringList& files, const std::function<bool()>& stopWhen,
                 const std::function<void()>& stop) {
  QMimeData drag;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  drag.setUrls(urls);
  const QPoint middle = DropTarget1Of(form)->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(DropTarget1Of(form), &enter);
  QDropEvent drop(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(DropTarget1Of(form), &drop);
  bool stopped = false;
  const auto check = [&] {
    if (stopped || !stopWhen || !stopWhen()) return;
    stopped = true;
    stop();
  };
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, check);
  const QMetaObject::Connection atLine =
      QObject::connect(MainMemoOf(form), &kalvoran::LogMemo::lineAppended, check);
  watch.start();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QObject::disconnect(atLine);
}

}  // namespace

class StopRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }

  // Stopped in the middle of the second of three files, by the key or by
  // the button: the first stays converted, the second keeps its old target
  // and leaves nothing else behind, the third is not begun; no "Job done!".
  // The window is idle again, and the next drop converts as ever.
  void stopInTheMiddleOfAFile_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Esc") << false;
    QTest::newRow("button") << true;
  }
  void stopInTheMiddleOfAFile() {
    QFETCH(bool, byButton);
    const QString first = Native(dir_->filePath("A.DAT"));
    const QString second = Native(dir_->filePath("B.DAT"));
    const QString third = Native(dir_->filePath("C.DAT"));
    QVERIFY(WritePd2012File(first, 3));
    // Big enough that the event loop gets its turn many times in its records.
    QVERIFY(WritePd2012File(second, 50000));
    QVERIFY(WritePd2012File(third, 2));
    const QByteArray oldTarget = "Abverkauf;alt\r\n";
    {
      QFile target(second + ".csv");
      QVERIFY(target.open(QIODevice::WriteOnly));
      target.write(oldTarget);
    }

    const QStringList kFolderAfterStop = {"A.DAT", "A.DAT.csv", "B.DAT", "B.DAT.csv", "C.DAT"};
    bool buttonWasThere = false;
    const QString writing = "Schreibe Zeilen in Datei " + second + ".csv.";
    DropAndStop(
        *form_, {first, second, third}, [&] { return Log(*form_).contains(writing); },
        [&] {
          buttonWasThere = StopButtonOf(*form_)->isVisible();
          if (byButton) {
            QTest::mouseClick(StopButtonOf(*form_), Qt::LeftButton);
          } else {
            QTest::keyClick(form_.get(), Qt::Key_Escape);
          }
        });

    QVERIFY(buttonWasThere);
    const QString stopped =
        "Lauf abgebrochen: Datei \"" + second +
        "\" wurde nicht konvertiert; an ihren Zieldateien wurde nichts ge\u00e4ndert.";
    const QStringList begun = {"Datei \"" + second + "\" wird bearbeitet",
                               "Datei Format von \"" + second + "\" ist PD 2012.", writing,
                               stopped};
    QCOMPARE(Log(*form_), ConvertedLines(first, 3) + begun);
    QCOMPARE(ReadAll(second + ".csv"), oldTarget);
    QCOMPARE(ReadAll(first + ".csv").count("\r\n"), 4);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             kFolderAfterStop);
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!AniIndicator1Of(*form_)->isVisible());
    QVERIFY(!StopButtonOf(*form_)->isVisible());
    QCOMPARE(DropTarget1Of(*form_)->Text(),
             QStringLiteral("Abgebrochen: 1 von 3 Dateien konvertiert"));
    QVERIFY(!DropTarget1Of(*form_)->ShowsAttention());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Kalvoran"));

    const int before = MainMemoOf(*form_)->LineCount();
    DropAndStop(*form_, {second}, {}, {});
    QCOMPARE(Log(*form_).mid(before), ConvertedLines(second, 50000) + QStringList{"Job done!"});
    QCOMPARE(ReadAll(second + ".csv").count("\r\n"), 50001);
  }

  // A stop before the first path: nothing is treated, the log says the run
  // was stopped, and no "Job done!".
  void stopBeforeTheFirstFile() {
    const QString file = Native(dir_->filePath("A.DAT"));
    QVERIFY(WritePd2012File(file, 3));
    DropAndStop(
        *form_, {file}, [] { return true; }, [&] { QTest::keyClick(form_.get(), Qt::Key_Escape); });
    QCOMPARE(Log(*form_), QStringList{"Lauf abgebrochen."});
    QVERIFY(!QFile::exists(file + ".csv"));
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
  }

  // Esc outside a run stops nothing later: the next run goes to its end.
  void escapeWithoutRunIsForgotten() {
    const QString file = Native(dir_->filePath("A.DAT"));
    QVERIFY(WritePd2012File(file, 3));
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    DropAndStop(*form_, {file}, {}, {});
    QCOMPARE(Log(*form_), ConvertedLines(file, 3) + QStringList{"Job done!"});
  }

  // A window closed during the run still takes Esc: the run stops, and the
  // window closes as it would have after the whole run.
  void stopAfterACloseClosesTheWindow() {
    const QString first = Native(dir_->filePath("A.DAT"));
    const QString second = Native(dir_->filePath("B.DAT"));
    QVERIFY(WritePd2012File(first, 50000));
    QVERIFY(WritePd2012File(second, 2));
    const QString writing = "Schreibe Zeilen in Datei " + first + ".csv.";
    DropAndStop(
        *form_, {first, second}, [&] { return Log(*form_).contains(writing); },
        [&] {
          form_->close();
          QVERIFY(form_->isVisible());
          QTest::keyClick(form_.get(), Qt::Key_Escape);
        });
    const QStringList log = Log(*form_);
    QVERIFY(log.contains(
        QStringLiteral("Das Fenster wird geschlossen, sobald die Bearbeitung fertig ist.")));
    QVERIFY2(log.last().startsWith("Lauf abgebrochen: Datei \"" + first + "\""),
             qPrintable(log.last()));
    QVERIFY(!QFile::exists(first + ".csv"));
    QVERIFY(!QFile::exists(second + ".csv"));
    QVERIFY(!form_->isVisible());
  }

  // Reachable without a mouse, and named for screen readers.
  void stopButtonIsInTheTabOrderAndNamed() {
    QVERIFY(StopButtonOf(*form_)->focusPolicy() & Qt::TabFocus);
    QCOMPARE(StopButtonOf(*form_)->accessibleName(), QStringLiteral("Lauf abbrechen"));
    QVERIFY(!StopButtonOf(*form_)->accessibleDescription().isEmpty());
    const QString file = Native(dir_->filePath("A.DAT"));
    QVERIFY(WritePd2012File(file, 3));
    bool reached = false;
    DropAndStop(
        *form_, {file}, [] { return true; },
        [&] {
          MainMemoOf(*form_)->setFocus();
          QTest::keyClick(MainMemoOf(*form_), Qt::Key_Tab);
          reached = StopButtonOf(*form_)->hasFocus();
          QTest::keyClick(StopButtonOf(*form_), Qt::Key_Space);
        });
    QVERIFY(reached);
    QCOMPARE(Log(*form_), QStringList{"Lauf abgebrochen."});
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
};

QTEST_MAIN(StopRunTest)
#include "stop_run_test.moc"
