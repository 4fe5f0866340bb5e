#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_indicator.h"
#include "drop_target.h"
#include "failure_report_box.h"
#include "file_dialog.h"
#include "file_holder.h"
#include "form_controls.h"
#include "log_memo.h"
#include "log_memo_accessible.h"
#include "main_form.h"
#include "price_files.h"
#include "settings_menu.h"

using kalvoran::DropTarget;
using kalvoran::LogMemo;
using kalvoran::TMainForm;
using namespace kalvoran::testing;

namespace {

std::unique_ptr<QMimeData> FileDrag(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// What the system does for a drag that ends on the drop area, without
// the turn of the event loop that then starts the run. Returns whether the
// area took the drag.
bool DropOnly(QWidget* target, const QMimeData& data) {
  const QPoint middle = target->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return true;
}

// The drop and the run it starts; during is done at the run's first look
// at the event loop. (A timer of 0 ms is a queued call as the run's start
// is, so the one made after the drop comes after the start.)
bool DragAndDrop(QWidget* target, const QMimeData& data, const std::function<void()>& during = {}) {
  if (!DropOnly(target, data)) return false;
  if (during) QTimer::singleShot(0, target, during);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return true;
}

QStringList Log(const TMainForm& form) {
  QStringList lines;
  for (int i = 0; i < MainMemoOf(form)->LineCount(); ++i) lines << MainMemoOf(form)->Line(i);
  return lines;
}

QStringList ConvertedLines(const QString& native, const QString& target, int count) {
  return {"Datei \"" + native + "\" wird bearbeitet",
          "Datei Format von \"" + native + "\" ist PD 2012.",
          "Schreibe Zeilen in Datei " + target + ".",
          QString::number(count) + " Zeilen in Datei " + target + " geschrieben.",
          "Datei \"" + native + "\" konvertiert."};
}

}  // namespace

class DropTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    reports_.clear();
    previousShower_ = kalvoran::SetFailureReportShower([this](QWidget*, const QString& text) {
      reports_ << text;
      shownAtReport_ = form_ ? MainMemoOf(*form_)->ShownLineCount() : -1;
    });
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() {
    form_.reset();
    kalvoran::SetFailureReportShower(previousShower_);
  }

  // Files and a folder, in the order of the drag; the target directory is
  // the one of the first file.
  void dropConvertsEveryPathInOrder() {
    const QString first = dir_->filePath("ZWEITE.DAT");
    const QString second = dir_->filePath("ERSTE.DAT");
    const QString folder = dir_->filePath("ordner");
    QVERIFY(WritePd2012File(first, 3));
    QVERIFY(WritePd2012File(second, 2));
    QVERIFY(QDir(dir_->path()).mkdir("ordner"));

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({first, folder, second})));

    const QString directory = Native(dir_->path() + "/");
    const QStringList expected = ConvertedLines(Native(first), Native(first) + ".csv", 3) +
                                 QStringList{"\"" + Native(folder) + "\" ist ein Verzeichnis"} +
                                 ConvertedLines(Native(second), Native(second) + ".csv", 2) +
                                 QStringList{"Job done!"};
    QCOMPARE(Log(*form_), expected);
    QCOMPARE(MainMemoOf(*form_)->ShownLineCount(), expected.size());
    QCOMPARE(MenuEntryOf(*form_, "mi_Zielverzeichnis")->text(), directory);

    const QByteArray output = ReadAll(first + ".csv");
    QCOMPARE(output.count("\r\n"), 4);
    QVERIFY(output.startsWith("Abverkauf;"));
    QVERIFY(output.contains(";N2DEF"));
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!AniIndicator1Of(*form_)->isVisible());
  }

  // The system's drop code has the drop event back before the run starts;
  // the area takes no second drop in between, and a close then waits for
  // the run.
  void runStartsAfterTheDropEvent() {
    const QString file = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(file, 2));
    QVERIFY(DropOnly(DropTarget1Of(*form_), *FileDrag({file})));
    QCOMPARE(Log(*form_), QStringList());
    QVERIFY(!DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!DropOnly(DropTarget1Of(*form_), *FileDrag({file})));
    form_->close();
    QVERIFY(form_->isVisible());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(Log(*form_).last(), QStringLiteral("Job done!"));
    QCOMPARE(Log(*form_).count("Job done!"), 1);
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!form_->isVisible());
  }

  // A name from an old share or archive, in Latin-1: the URI list carries
  // its bytes percent-encoded. It is opened by those bytes and shown with a
  // replacement character; the UTF-8 name after it is treated as before.
  void nameThatIsNotUtf8IsConverted() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16; every one of them is Unicode");
#else
    const QByteArray folder = QFile::encodeName(dir_->path());
    const QByteArray latin1 = folder + "/PREIS\xe4.DAT";
    const QString utf8 = dir_->filePath(QStringLiteral("M\u00fcller.DAT"));
    QVERIFY(WritePd2012File(utf8, 1));
    std::FILE* file = std::fopen(latin1.constData(), "wb");
    QVERIFY(file);
    const QByteArray content = ReadAll(utf8);
    QCOMPARE(std::fwrite(content.constData(), 1, content.size(), file),
             std::size_t(content.size()));
    std::fclose(file);
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + folder.toPercentEncoding("/") + "/PREIS%E4.DAT\r\n" +
                     QUrl::fromLocalFile(utf8).toEncoded() + "\r\n");

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), data));

    const QString shown = dir_->filePath(QStringLiteral("PREIS\ufffd.DAT"));
    QCOMPARE(Log(*form_), ConvertedLines(shown, shown + ".csv", 1) +
                              ConvertedLines(utf8, utf8 + ".csv", 1) + QStringList{"Job done!"});
    QVERIFY(reports_.isEmpty());
    QVERIFY(QFile::exists(utf8 + ".csv"));
    // Qt cannot name these files to remove them with the folder.
    QCOMPARE(std::remove((latin1 + ".csv").constData()), 0);
    QCOMPARE(std::remove(latin1.constData()), 0);
#endif
  }

  // A file manager that names files through Unicode sends U+FFFD for a
  // Latin-1 byte. The one name of the folder that reads so is converted; a
  // name that several read as is left out with a line of its own, and the
  // drop goes on.
  void replacedNameIsLookedUp() {
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16; none is replaced on the way");
#else
    const QByteArray folder = QFile::encodeName(dir_->path());
    const QString content = dir_->filePath("INHALT.DAT");
    QVERIFY(WritePd2012File(content, 1));
    // Qt cannot name these files, so they are made and removed by bytes.
    const std::string root = folder.toStdString();
    const std::vector<std::string> latin1 = {root + "/PREIS\xe4.DAT", root + "/A\xe4.DAT",
                                             root + "/A\xf6.DAT"};
    for (const std::string& name : latin1) {
      QVERIFY(std::filesystem::copy_file(content.toStdString(), name));
    }
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + folder.toPercentEncoding("/") + "/PREIS%EF%BF%BD.DAT\r\nfile://" +
                     folder.toPercentEncoding("/") + "/A%EF%BF%BD.DAT\r\n" +
                     QUrl::fromLocalFile(content).toEncoded() + "\r\n");

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), data));

    const QString shown = dir_->filePath(QStringLiteral("PREIS\ufffd.DAT"));
    const QString ambiguous = dir_->filePath(QStringLiteral("A\ufffd.DAT"));
    QCOMPARE(Log(*form_),
             QStringList{"Datei \"" + ambiguous + "\" ist nicht eindeutig: mehrere Namen in \"" +
                         dir_->path() + "\" werden so angezeigt. Sie wird nicht bearbeitet."} +
                 ConvertedLines(shown, shown + ".csv", 1) +
                 ConvertedLines(content, content + ".csv", 1) + QStringList{"Job done!"});
    QVERIFY(!std::filesystem::exists(latin1[1] + ".csv"));
    std::ifstream converted(latin1[0] + ".csv", std::ios::binary);
    QCOMPARE(QByteArray::fromStdString({std::istreambuf_iterator<char>(converted), {}}),
             ReadAll(content + ".csv"));
    converted.close();
    for (const std::string& name : latin1) std::filesystem::remove(name);
    QVERIFY(std::filesystem::remove(latin1[0] + ".csv"));
#endif
  }

  // Without a drag: Enter, Space or a click on the focused drop area asks
  // for files, and the chosen ones are converted as one drop of them.
  void activatingTheDropAreaConvertsChosenFiles_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Enter on the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("click") << 0 << Qt::KeyboardModifiers();
  }
  void activatingTheDropAreaConvertsChosenFiles() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const QString first = dir_->filePath("B.DAT");
    const QString second = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(first, 2));
    QVERIFY(WritePd2012File(second, 1));
    QStringList titles;
    form_->SelectFiles = [&](QWidget*, const QString& title, const QString&) {
      titles << title;
      return QStringList{first, second};
    };
    DropTarget1Of(*form_)->setFocus();
    if (key) {
      QTest::keyClick(DropTarget1Of(*form_), Qt::Key(key), modifiers);
    } else {
      QTest::mouseClick(DropTarget1Of(*form_), Qt::LeftButton);
    }
    QCOMPARE(titles, QStringList{QStringLiteral("Preisdateien w\u00e4hlen")});
    QVERIFY(!DropTarget1Of(*form_)->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(Log(*form_), ConvertedLines(Native(first), Native(first) + ".csv", 2) +
                              ConvertedLines(Native(second), Native(second) + ".csv", 1) +
                              QStringList{"Job done!"});
  }

  // Cancelling the dialog, or a key that is no activation, starts nothing.
  void onlyChosenFilesAreConverted() {
    int asked = 0;
    form_->SelectFiles = [&](QWidget*, const QString&, const QString&) {
      ++asked;
      return QStringList();
    };
    DropTarget1Of(*form_)->setFocus();
    QTest::keyClick(DropTarget1Of(*form_), Qt::Key_A);
    QTest::keyClick(DropTarget1Of(*form_), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(asked, 0);
    QTest::keyClick(DropTarget1Of(*form_), Qt::Key_Space);
    QCOMPARE(asked, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(Log(*form_), QStringList());
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
  }

  // The real dialog: several files, price files first, all files offered.
  void fileDialogOffersPriceFilesFirst() {
#ifdef Q_OS_WIN
    QSKIP("Windows shows its own dialog, which is no QFileDialog to look into");
#endif
    QStringList filters;
    QString selected;
    bool takesSeveral = false;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      filters = dialog->nameFilters();
      selected = dialog->selectedNameFilter();
      takesSeveral = dialog->fileMode() == QFileDialog::ExistingFiles;
      dialog->reject();
    });
    QCOMPARE(kalvoran::SelectFiles(form_.get(), QStringLiteral("Preisdateien w\u00e4hlen"),
                                   dir_->path()),
             QStringList());
    QCOMPARE(filters, QStringList({"Preisdateien (*.dat *.DAT)", "Alle Dateien (*)"}));
    QCOMPARE(selected, filters.first());
    QVERIFY(takesSeveral);
  }

  void dragWithoutPathsIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain text") << "PREISE.DAT" << QString();
    QTest::newRow("web address") << QString() << "https://example.org/PREISE.DAT";
  }
  void dragWithoutPathsIsRefused() {
    QFETCH(QString, text);
    QFETCH(QString, url);
    QMimeData data;
    if (!text.isEmpty()) data.setText(text);
    if (!url.isEmpty()) data.setUrls({QUrl(url)});
    QVERIFY(!DragAndDrop(DropTarget1Of(*form_), data));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(DropTarget1Of(*form_), &drop);
    QCOMPARE(Log(*form_), QStringList());
  }

  void hoverAnimatesUntilTheDragLeaves() {
    const auto data = FileDrag({dir_->filePath("A.DAT")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(DropTarget1Of(*form_), &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(DropTarget1Of(*form_)->IsHoverAnimationRunning());
    DropTarget1Of(*form_)->SetHoverAnimationTime(300);
    QCOMPARE(DropTarget1Of(*form_)->TopMargin(), -20.0);
    DropTarget1Of(*form_)->SetHoverAnimationTime(450);
    QCOMPARE(DropTarget1Of(*form_)->TopMargin(), -10.0);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(DropTarget1Of(*form_), &leave);
    QVERIFY(!DropTarget1Of(*form_)->IsHoverAnimationRunning());
    QCOMPARE(DropTarget1Of(*form_)->TopMargin(), 0.0);
  }

  void disabledDropAreaTakesNoDrop() {
    const QString file = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(file, 1));
    DropTarget1Of(*form_)->setEnabled(false);
    const auto data = FileDrag({file});
    QVERIFY(!DragAndDrop(DropTarget1Of(*form_), *data));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(DropTarget1Of(*form_), &drop);
    QCOMPARE(Log(*form_), QStringList());
    QVERIFY(!QFile::exists(file + ".csv"));
  }

  // Every log line of the run is written while the area is locked and the
  // spinner shows, and the event loop gets its turn inside the run.
  void runLocksTheWindowAndKeepsItLive() {
    const QString file = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(file, 5));
    QList<bool> enabledDuringRun;
    QList<bool> busyDuringRun;
    connect(MainMemoOf(*form_), &kalvoran::LogMemo::lineAppended, this, [&] {
      enabledDuringRun << DropTarget1Of(*form_)->isEnabled();
      busyDuringRun << AniIndicator1Of(*form_)->isVisible();
    });
    bool timerFiredDuringRun = false;
    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({file}), [&] {
      timerFiredDuringRun =
          MainMemoOf(*form_)->LineCount() < 6 && !DropTarget1Of(*form_)->isEnabled();
    }));

    QCOMPARE(Log(*form_).last(), QStringLiteral("Job done!"));
    QVERIFY(timerFiredDuringRun);
    QVERIFY(!enabledDuringRun.isEmpty());
    QVERIFY(!enabledDuringRun.contains(true));
    QVERIFY(!busyDuringRun.contains(false));
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!AniIndicator1Of(*form_)->isVisible());
  }

  // The log's context menu opened during a run: the run goes on to its end
  // while the menu is open. (A menu with an event loop of its own would hold
  // the run until the guard below closes it.)
  void contextMenuDuringRunLetsTheRunGoOn() {
    const QString file = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(file, 3));
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({file}), [&] {
      guard.start(3000);
      QWidget* viewport = MainMemoOf(*form_)->viewport();
      QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              viewport->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(viewport, &event);
    }));

    QCOMPARE(Log(*form_).last(), QStringLiteral("Job done!"));
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
  }

  // The menus work inside a run. A setting changed then applies from the next
  // drop on; a folder chosen then is used for the files named after it.
  void menuChangesDuringRunApplyAsTheyShould() {
    const QString first = dir_->filePath("A.DAT");
    const QString second = dir_->filePath("B.DAT");
    QVERIFY(WritePd2012File(first, 1));
    QVERIFY(WritePd2012File(second, 1));
    QTemporaryDir ziel;
    form_->SelectDirectory = [&](QWidget*, const QString&, const QString&, QString& chosen) {
      chosen = Native(ziel.path());
      return true;
    };
    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({first}), [&] {
      MenuEntryOf(*form_, "mi_TXT")->trigger();
      MenuEntryOf(*form_, "mi_UTF8_BOM")->trigger();
      MenuEntryOf(*form_, "mi_Zielverzeichnis")->trigger();
    }));
    QVERIFY(QFile::exists(ziel.filePath("A.DAT.csv")));
    QCOMPARE(MenuEntryOf(*form_, "mi_Zielverzeichnis")->text(), Native(ziel.path() + "/"));
    const auto start = [&](const QString& name) {
      QFile file(ziel.filePath(name));
      return file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
    };
    QCOMPARE(start("A.DAT.csv"), QByteArray("Abv"));

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({second})));
    QVERIFY(QFile::exists(ziel.filePath("B.DAT.txt")));
    QCOMPARE(start("B.DAT.txt"), QByteArray("\xEF\xBB\xBF"));
  }

  // ".XLSX" makes a workbook of the drop, under the name a CSV would have
  // with its own suffix.
  void xlsxEntryMakesAWorkbook() {
    const QString input = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(input, 3));
    MenuEntryOf(*form_, "mi_XLSX")->trigger();
    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({input})));
    MenuEntryOf(*form_, "mi_CSV")->trigger();
    QFile workbook(dir_->filePath("A.DAT.xlsx"));
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    QCOMPARE(workbook.read(4), QByteArray("PK\x03\x04"));
    QVERIFY(!QFile::exists(dir_->filePath("A.DAT.csv")));
    QVERIFY(Log(*form_).contains("3 Zeilen in Datei " + Native(dir_->filePath("A.DAT.xlsx")) +
                                 " geschrieben."));
  }

  // An input that cannot be opened ends the run as any failure does: its
  // line in the log, a line for every path left untreated, no report box,
  // the failure in the drop area, the window unlocked and the next drop
  // working.
  void inputThatCannotBeOpenedIsReported() {
    const QString before = dir_->filePath("DAVOR.DAT");
    const QString missing = dir_->filePath("FEHLT.DAT");
    const QString after = dir_->filePath("DANACH.DAT");
    QVERIFY(WritePd2012File(before, 2));
    QVERIFY(WritePd2012File(after, 1));

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({before, missing, after})));

    QVERIFY(reports_.isEmpty());
    const QStringList log = Log(*form_);
    QCOMPARE(log.mid(0, 6), ConvertedLines(Native(before), Native(before) + ".csv", 2) +
                                QStringList{"Datei \"" + Native(missing) + "\" wird bearbeitet"});
    QVERIFY2(log[6].startsWith("Wir haben ein Problem: Datei " + Native(missing) +
                               " kann nicht ge\u00f6ffnet werden. "),
             qPrintable(log[6]));
    QVERIFY2(log[6].endsWith("; dann ziehen Sie die Datei erneut auf den Pfeil."),
             qPrintable(log[6]));
    QCOMPARE(log.mid(7), QStringList{"Datei \"" + Native(after) + "\" wird nicht bearbeitet."});
    QCOMPARE(DropTarget1Of(*form_)->Text(),
             QStringLiteral("Fehler: FEHLT.DAT nicht gefunden \u2013 Einzelheiten im Protokoll"));
    QVERIFY(DropTarget1Of(*form_)->ShowsAttention());
    QVERIFY(!QFile::exists(after + ".csv"));
    QVERIFY(DropTarget1Of(*form_)->isEnabled());
    QVERIFY(!AniIndicator1Of(*form_)->isVisible());

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({after})));
    QCOMPARE(Log(*form_).last(), QStringLiteral("Job done!"));
    QVERIFY(QFile::exists(after + ".csv"));
  }

  // The close arrives at the run's first look at the event loop. The window
  // stays, saying that it closes when the run is over; it is of the kind that
  // deletes itself when closed, and must not go while the run is inside its
  // handler. The run still converts every file, then the event loop ends.
  void closingDuringRunFinishesTheRunThenEnds() {
    const QString first = dir_->filePath("A.DAT");
    const QString second = dir_->filePath("B.DAT");
    QVERIFY(WritePd2012File(first, 2000));
    QVERIFY(WritePd2012File(second, 2000));
    form_->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TMainForm> form(form_.release());
    int linesAtClose = -1;
    bool visibleAfterClose = false;
    QStringList log;
    connect(MainMemoOf(*form), &kalvoran::LogMemo::lineAppended, this,
            [&] { log << MainMemoOf(*form)->Line(MainMemoOf(*form)->LineCount() - 1); });
    bool gaveUp = false;
    QTimer::singleShot(0, this, [&] {
      DragAndDrop(DropTarget1Of(*form), *FileDrag({first, second}), [&] {
        linesAtClose = MainMemoOf(*form)->LineCount();
        form->close();
        form->close();
        visibleAfterClose = form->isVisible();
      });
    });
    QTimer::singleShot(20000, this, [&] {
      gaveUp = true;
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    const QString note =
        QStringLiteral("Das Fenster wird geschlossen, sobald die Bearbeitung fertig ist.");
    QVERIFY(!gaveUp);
    QCOMPARE(linesAtClose, 0);
    QVERIFY(visibleAfterClose);
    QCOMPARE(log.first(), note);
    QCOMPARE(log.count(note), 1);
    QCOMPARE(log.last(), QStringLiteral("Job done!"));
    QCOMPARE(ReadAll(first + ".csv").count("\r\n"), 2001);
    QCOMPARE(ReadAll(second + ".csv").count("\r\n"), 2001);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
  }

  // The window is closed at the run's first look at the event loop, and the
  // next file cannot be opened: the window stays, with the failure shown and
  // why it stayed, and closes at the next close.
  void failureAfterClosingDuringRunKeepsTheWindow() {
    const QString first = dir_->filePath("A.DAT");
    const QString missing = dir_->filePath("FEHLT.DAT");
    QVERIFY(WritePd2012File(first, 2000));
    form_->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TMainForm> form(form_.release());

    QVERIFY(DragAndDrop(DropTarget1Of(*form), *FileDrag({first, missing}), [&] {
      form->close();
      QCoreApplication::sendPostedEvents();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(!form.isNull());
    QVERIFY(form->isVisible());
    const QString stays =
        QStringLiteral("Das Fenster bleibt offen, weil nicht alle Dateien umgewandelt wurden.");
    QCOMPARE(Log(*form).last(), stays);
    QVERIFY2(DropTarget1Of(*form)->Text().startsWith(QStringLiteral("Fehler: FEHLT.DAT")),
             qPrintable(DropTarget1Of(*form)->Text()));
    QVERIFY(DropTarget1Of(*form)->Text().endsWith(stays));
    QCOMPARE(ReadAll(first + ".csv").count("\r\n"), 2001);

    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
  }

  // The window is deleted at the run's first look at the event loop: it
  // goes only once the run is over, and the run converts its file whole.
  void deletionDuringRunWaitsForTheRun() {
    const QString input = dir_->filePath("A.DAT");
    constexpr int kRecords = 300000;  // long enough for the run to look again
    QVERIFY(WritePd2012File(input, kRecords));
    const QPointer<TMainForm> form(form_.release());
    bool deleteAsked = false;
    bool stayedAfterDeletion = false;
    bool gaveUp = false;
    connect(form, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
    QTimer::singleShot(0, this, [&] {
      form->ConvertSoon({Native(input).toStdString()});
      QTimer::singleShot(0, this, [&] {
        form->deleteLater();
        deleteAsked = true;
        QTimer::singleShot(0, this, [&] { stayedAfterDeletion = !form.isNull(); });
      });
    });
    QTimer::singleShot(20000, this, [&] {
      gaveUp = true;
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    QVERIFY(!gaveUp);
    QVERIFY(deleteAsked);
    QVERIFY(stayedAfterDeletion);
    QVERIFY(form.isNull());
    QCOMPARE(ReadAll(input + ".csv").count("\r\n"), kRecords + 1);
  }

  // After every run the drop area says how it went, until the next drop or
  // a click; a run that did not convert everything is told in crimson.
  void outcomeStaysInTheDropAreaUntilTheNextClick_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("holdTarget");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("attention");
    QTest::newRow("every file whole")
        << "B.DAT" << false << "Fertig: 2 Dateien konvertiert" << false;
    QTest::newRow("no price file")
        << "KURZ.DAT" << false
        << "Fertig: 1 von 2 Dateien ganz konvertiert \u2013 Einzelheiten im Protokoll" << true;
    QTest::newRow("target held by another program")
        << "B.DAT" << true
        << "Fehler: B.DAT.csv ist in einem anderen Programm ge\u00f6ffnet \u2013 Einzelheiten im "
           "Protokoll"
        << true;
  }
  void outcomeStaysInTheDropAreaUntilTheNextClick() {
    QFETCH(QString, second);
    QFETCH(bool, holdTarget);
    QFETCH(QString, text);
    QFETCH(bool, attention);
    const QString first = dir_->filePath("A.DAT");
    QVERIFY(WritePd2012File(first, 2));
    QVERIFY(WritePd2012File(dir_->filePath("B.DAT"), 2));
    QFile shortFile(dir_->filePath("KURZ.DAT"));
    QVERIFY(shortFile.open(QIODevice::WriteOnly) && shortFile.write("kurz") == 4);
    shortFile.close();
    std::optional<FileHolder> holder;
    if (holdTarget) {
      QFile old(dir_->filePath("B.DAT.csv"));
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.close();
      holder.emplace(Native(dir_->filePath("B.DAT.csv")).toStdString());
      QVERIFY(holder->Held());
    }
    std::vector<QAccessible::Event> told;
    const auto previous =
        kalvoran::LogMemoAccessible::SetAnnouncer([&told, this](QAccessibleEvent& event) {
          if (event.object() == DropTarget1Of(*form_)) told.push_back(event.type());
        });

    QVERIFY(DragAndDrop(DropTarget1Of(*form_), *FileDrag({first, dir_->filePath(second)})));
    kalvoran::LogMemoAccessible::SetAnnouncer(previous);

    DropTarget* area = DropTarget1Of(*form_);
    QCOMPARE(area->Text(), text);
    QCOMPARE(area->ShowsAttention(), attention);
    QVERIFY(area->accessibleDescription().startsWith(text + "."));
    // The run's start is announced first, then its outcome.
    QCOMPARE(told, (std::vector<QAccessible::Event>{
                       QAccessible::Alert, QAccessible::DescriptionChanged, QAccessible::Alert}));
    if (holdTarget) {
      // The log shows the failure, wherever it was scrolled.
      LogMemo* log = MainMemoOf(*form_);
      const int failure = log->LineCount() - 1;
      QVERIFY(log->Line(failure).startsWith("Wir haben ein Problem: "));
      QVERIFY(log->TopRow().line <= failure && log->LastWhollyVisibleRow().line >= failure);
    }

    form_->SelectFiles = [](QWidget*, const QString&, const QString&) { return QStringList(); };
    QTest::mouseClick(area, Qt::LeftButton);
    QCOMPARE(area->Text(), QStringLiteral("Datei(en) auf den Pfeil ziehen"));
    QVERIFY(!area->ShowsAttention());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
  QStringList reports_;
  int shownAtReport_ = -1;
  kalvoran::FailureReportShower previousShower_;
};

QTEST_MAIN(DropTest)
#include "drop_test.moc"
