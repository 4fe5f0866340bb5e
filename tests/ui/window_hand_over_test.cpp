// One window per user: a second start of the real program hands its files
// to the window that runs, which converts them with its own settings, after
// the run it is in, and then ends; a window that has closed takes nothing,
// so the start opens its own.
#include "window_hand_over.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>

#include "form_controls.h"
#include "main_form.h"
#include "price_files.h"

using namespace kalvoran;
using namespace kalvoran::testing;

namespace {

QStringList Log(const TMainForm& form) {
  QStringList lines;
  for (int i = 0; i < MainMemoOf(form)->LineCount(); ++i) lines << MainMemoOf(form)->Line(i);
  return lines;
}

qsizetype IndexOfLineWith(const QStringList& lines, const QString& part, qsizetype from = 0) {
  for (qsizetype i = from; i < lines.size(); ++i) {
    if (lines[i].contains(part)) return i;
  }
  return -1;
}

}  // namespace

class WindowHandOverTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The user's folder for the name, as the session gives one: a fresh one,
    // so that no other window on this machine answers.
    QVERIFY(runtime_.isValid());
    QVERIFY(QFile::setPermissions(runtime_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    name_ = WindowInstanceName();
    QVERIFY(!name_.empty());
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    form_ = std::make_unique<TMainForm>();
    handOver_ = std::make_unique<WindowHandOver>();
    QVERIFY(handOver_->Listen(name_));
    handOver_->SetWindow(form_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() {
    handOver_.reset();
    form_.reset();
  }

  // The start returns as soon as the window has the files; the window
  // splits them by group because its user chose so.
  void secondStartHandsItsFilesToTheWindow() {
    MenuEntryOf(*form_, "mi_HWG_Trennen")->trigger();
    const QString file = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(file, 3));

    QProcess second;
    StartSecond(second, {file});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY(Log(*form_).contains("Job done!"));
    QVERIFY(QFile::exists(file + "_07.csv"));
    QVERIFY(!QFile::exists(file + ".csv"));
  }

  void secondStartWithoutFilesOnlyBringsTheWindowUp() {
    QProcess second;
    StartSecond(second, {});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitCode(), 0);
    QTest::qWait(100);
    QCOMPARE(Log(*form_), QStringList());
  }

  // Files that come during a run wait for it, and take the settings as
  // they are when their own run starts.
  void filesHandedOverDuringARunWaitForIt() {
    const QString first = dir_->filePath("ERSTE.DAT");
    const QString later = dir_->filePath("SPAETER.DAT");
    QVERIFY(WritePd2012File(first, 2));
    QVERIFY(WritePd2012File(later, 2));
    bool handedOver = false;
    connect(MainMemoOf(*form_), &LogMemo::lineAppended, this, [&] {
      if (std::exchange(handedOver, true)) return;
      form_->TakeHandedOverFiles({Native(later).toStdString()});
      MenuEntryOf(*form_, "mi_TXT")->trigger();
    });
    form_->DropTarget1DragDrop(QStringList{Native(first)});
    disconnect(MainMemoOf(*form_), &LogMemo::lineAppended, this, nullptr);

    QTRY_COMPARE(Log(*form_).count("Job done!"), 2);
    const QStringList log = Log(*form_);
    const qsizetype firstDone = log.indexOf("Job done!");
    QVERIFY(IndexOfLineWith(log, "warten") < firstDone);
    QCOMPARE(IndexOfLineWith(log, "SPAETER.DAT"), firstDone + 1);
    QVERIFY(QFile::exists(first + ".csv"));
    QVERIFY(QFile::exists(later + ".txt"));
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
  }

  // A start in the moment the first one is still making its window (its
  // event loop not yet running) is answered at once; the files wait for
  // the window and are converted once it is there.
  void startBeforeTheWindowIsThereIsAnsweredAtOnce() {
    cleanup();
    WindowHandOver early;
    QVERIFY(early.Listen(name_));
    const QString file = dir_->filePath("FRUEH.DAT");
    QVERIFY(WritePd2012File(file, 2));
    QCOMPARE(HandOver(name_, {Native(file).toStdString()}), HandOverResult::Taken);
    TMainForm form;
    early.SetWindow(&form);
    QTRY_VERIFY(Log(form).contains("Job done!"));
    QVERIFY(QFile::exists(file + ".csv"));
  }

  // Between the window's close and the program's end the start is sent
  // away, and tries again until the name is free.
  void closedWindowTakesNothing() {
    QVERIFY(form_->close());
    auto result = std::async(std::launch::async, [this] { return HandOver(name_, {"/a"}); });
    QTRY_VERIFY(result.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(result.get(), HandOverResult::Refused);
    QCOMPARE(Log(*form_), QStringList());
  }

 private:
  void StartSecond(QProcess& second, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KALVORAN_PROGRAM), arguments);
    QVERIFY(second.waitForStarted());
  }

  QTemporaryDir runtime_;
  std::string name_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<WindowHandOver> handOver_;
};

QTEST_MAIN(WindowHandOverTest)
#include "window_hand_over_test.moc"
