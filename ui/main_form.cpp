#include "main_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoopLocker>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "busy_indicator.h"
#include "client_area_layout.h"
#include "conversion_run.h"
#include "drop_target.h"
#include "failure_report.h"
#include "failure_report_box.h"
#include "log_memo.h"
#include "menu_bar_style.h"
#include "replaced_name_lookup.h"
#include "run_outcome_text.h"
#include "run_progress_text.h"
#include "settings_menu.h"
#include "taskbar_progress.h"
#include "window_host.h"

namespace kalvoran {

namespace {

// The area below the menu bar; it places the three controls by hand because
// the busy indicator floats over the drop area and scales with the window.
class ClientArea final : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {}

  void Place(QWidget* memo, QWidget* dropTarget, QWidget* indicator, QWidget* stopButton) {
    memo_ = memo;
    dropTarget_ = dropTarget;
    indicator_ = indicator;
    stopButton_ = stopButton;
    Arrange(size());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    Arrange(event->size());
    QWidget::resizeEvent(event);
  }

 private:
  void Arrange(QSize client) {
    if (!memo_) return;
    const ClientAreaLayout layout = LayoutClientArea(client, stopButton_->sizeHint());
    memo_->setGeometry(layout.log);
    dropTarget_->setGeometry(layout.dropTarget);
    indicator_->setGeometry(layout.busyIndicator);
    stopButton_->setGeometry(layout.stopButton);
  }

  QWidget* memo_ = nullptr;
  QWidget* dropTarget_ = nullptr;
  QWidget* indicator_ = nullptr;
  QWidget* stopButton_ = nullptr;
};

const QString kTitle = QStringLiteral("Kalvoran");
const QString kDropText = QStringLiteral("Datei(en) auf den Pfeil ziehen");
const QString kStaysOpenNote =
    QStringLiteral("Das Fenster bleibt offen, weil nicht alle Dateien umgewandelt wurden.");

constexpr Qt::WindowFlags kTitleBarButtons = Qt::Window | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent, kTitleBarButtons) {
  setWindowTitle(kTitle);
  MainMenu = new SettingsMenu(*menuBar());
  auto* menuBarStyle = new MenuBarStyle;
  menuBarStyle->setParent(menuBar());
  menuBar()->setStyle(menuBarStyle);

  auto* client = new ClientArea(this);
  // Created in drawing order: a later control lies on top of an earlier one.
  MainMemo = new LogMemo(client);
  MainMemo->setObjectName(QStringLiteral("MainMemo"));
  DropTarget1 = new DropTarget(client);
  DropTarget1->setObjectName(QStringLiteral("DropTarget1"));
  DropTarget1->SetText(kDropText);
  AniIndicator1 = new BusyIndicator(client);
  AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
  AniIndicator1->hide();
  // Beside the drop area, not in it: the run disables the area and with it
  // everything inside.
  StopButton = new QPushButton(QStringLiteral("Abbrechen (Esc)"), client);
  StopButton->setObjectName(QStringLiteral("StopButton"));
  StopButton->setAccessibleName(QStringLiteral("Lauf abbrechen"));
  StopButton->setAccessibleDescription(
      QStringLiteral("H\u00e4lt die Umwandlung nach dem aktuellen Datensatz an. Fertige Dateien "
                     "bleiben umgewandelt; das Ziel der angefangenen bleibt, wie es war."));
  StopButton->setCursor(Qt::ArrowCursor);
  StopButton->hide();
  QWidget::setTabOrder(MainMemo, DropTarget1);
  QWidget::setTabOrder(DropTarget1, StopButton);
  client->Place(MainMemo, DropTarget1, AniIndicator1, StopButton);
  setCentralWidget(client);

  const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
  resize(DESIGN_CLIENT_SIZE + QSize(0, menuHeight));
  setMinimumSize(MinimumClientSize() + QSize(0, menuHeight));

  for (QAction* entry : MainMenu->SelectableEntries()) {
    connect(entry, &QAction::triggered, this, [this, entry] { SelectMenuItem(entry); });
  }
  connect(DropTarget1, &DropTarget::filesDropped, this, &TMainForm::ConvertSoon);
  connect(DropTarget1, &DropTarget::activated, this, &TMainForm::ChooseFiles);
  connect(StopButton, &QPushButton::clicked, this, &TMainForm::StopRun);
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopKey_->setEnabled(false);
  connect(stopKey_, &QShortcut::activated, this, &TMainForm::StopRun);
  taskbar_ = std::make_unique<TaskbarProgress>(*this);
  // The menu bar from the keyboard, whatever the style does with Alt.
  connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, MainMenu,
          &SettingsMenu::ActivateFromKeyboard);

  FormCreate(this);
}

TMainForm::~TMainForm() = default;

// The drop area at its full height with its text on one line, and a few
// rows of the log below it.
QSize TMainForm::MinimumClientSize() const {
  constexpr int kLogRows = 4;
  constexpr int kTextRoom = 2 * 10 + 20;
  const QFontMetrics metrics = fontMetrics();
  const int width = metrics.horizontalAdvance(DropTarget1->Text()) + kTextRoom;
  const int logHeight =
      kLogRows * MainMemo->fontMetrics().lineSpacing() + 2 * MainMemo->frameWidth() + 2 * 4;
  return {std::min(width, DESIGN_CLIENT_SIZE.width()), DROP_TARGET_HEIGHT + logHeight};
}

void TMainForm::FormCreate(QObject*) {
  MainMenu->CheckDefaults();
  zielVerzeichnis_.clear();
}

void TMainForm::SelectMenuItem(QObject* Sender) {
  ReportingFailures(this, [&] {
    if (MainMenu->IsZielVerzeichnisEntry(Sender)) {
      ChooseZielVerzeichnis();
    } else if (!MainMenu->WriteMarks(Sender)) {
      MainMemo->AppendLine(QStringLiteral("Men\u00fc Auswahl ist unbekannt"));
    }
  });
}

// The chosen folder is stored as the dialog returns it; the run adds the
// separator when it next starts a file.
void TMainForm::ChooseZielVerzeichnis() {
  QString chosen;
  if (!SelectDirectory(this, QStringLiteral("Zielverzeichnis w\u00e4hlen"),
                       QString::fromStdString(zielVerzeichnis_), chosen)) {
    return;
  }
  zielVerzeichnis_ = chosen.toStdString();
  MainMenu->ShowZielVerzeichnis(chosen);
}

namespace {

NativePaths FromUnicode(const QStringList& files) {
  NativePaths paths;
  paths.reserve(static_cast<std::size_t>(files.size()));
  for (const QString& file : files) paths.push_back(file.toStdString());
  return paths;
}

}  // namespace

void TMainForm::DropTarget1DragDrop(const QStringList& Files) {
  DropTarget1DragDrop(FromUnicode(Files));
}

// The chosen files are treated as one drop of them would be.
void TMainForm::ChooseFiles() {
  DropTarget1->SetText(kDropText);
  QStringList files = SelectFiles(this, QStringLiteral("Preisdateien w\u00e4hlen"),
                                  QString::fromStdString(zielVerzeichnis_));
  if (files.isEmpty()) return;
  for (QString& file : files) file = QDir::toNativeSeparators(file);
  ConvertSoon(FromUnicode(files));
}

// A run inside the drop event would keep the system's drop code waiting
// for the whole run, with the window that the drop came to possibly gone by
// then. The area takes no second drop meanwhile.
void TMainForm::ConvertSoon(const NativePaths& Files) {
  // A close in between waits for the run as a close during it does.
  running_ = true;
  DropTarget1->setEnabled(false);
  QMetaObject::invokeMethod(
      this, [this, Files] { DropTarget1DragDrop(Files); }, Qt::QueuedConnection);
}

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The paths as the system opens them; a name whose bytes were replaced on
// the way is looked up, and one that fits several names is left out.
NativePaths OpenablePaths(const NativePaths& paths, LogMemo& log) {
  NativePaths openable;
  openable.reserve(paths.size());
  for (const std::string& path : paths) {
    ReplacedNameLookup lookup = LookUpReplacedName(path);
    if (lookup.result == ReplacedNameLookup::Result::Ambiguous) {
      log.AppendLine("Datei " + Quoted(path) + " ist nicht eindeutig: mehrere Namen in " +
                     Quoted(lookup.folder) + " werden so angezeigt. Sie wird nicht bearbeitet.");
      continue;
    }
    openable.push_back(std::move(lookup.path));
  }
  return openable;
}

}  // namespace

void TMainForm::DropTarget1DragDrop(const NativePaths& Files) {
  // Closing the window inside the run must not end the event loop before
  // the run is over: the failure report below needs a loop of its own, and
  // a loop that is quitting returns at once. Once the locker goes, the
  // program ends if no window is left.
  const QEventLoopLocker keepLoopUntilRunIsOver;
  const QPointer<LogMemo> log(MainMemo);
  // What no run expects (it reports its own failures in the log) is shown
  // as the default report here, before it could unwind through the toolkit,
  // and after the log shows every line of the run.
  running_ = true;
  std::optional<RunOutcome> outcome;
  std::size_t treated = 0;
  int problemLine = -1;
  ReportingFailures(this, [&] {
    const NativePaths paths = OpenablePaths(Files, *MainMemo);
    treated = paths.size();
    WindowHost host(*this);
    run_ = &host;
    const auto forgetRun = qScopeGuard([&] {
      run_ = nullptr;
      problemLine = host.ProblemLine();
    });
    try {
      outcome = kalvoran::DropTarget1DragDrop(host, paths);
    } catch (const std::exception& failure) {
      LogFailure(failure);
      throw;
    } catch (...) {
      MainMemo->ShowPendingLines();
      throw;
    }
  });
  if (log) log->ShowPendingLines();
  DropTarget1->setEnabled(true);
  running_ = false;
  const RunOutcomeText told =
      outcome ? DescribeRunOutcome(*outcome, treated)
              : RunOutcomeText{QStringLiteral("Fehler: die Umwandlung ist gescheitert \u2013 "
                                              "Einzelheiten im Protokoll"),
                               true};
  if (told.attention && problemLine >= 0) MainMemo->ShowLine(problemLine);
  if (deleteAfterRun_) {
    deleteLater();
  } else if (std::exchange(closeAfterRun_, false)) {
    if (!told.attention) {
      close();
      return;
    }
    // A close asked for during the run would hide what went wrong.
    MainMemo->AppendLine(kStaysOpenNote);
    DropTarget1->ShowOutcome(told.text + QStringLiteral(". ") + kStaysOpenNote, true);
    return;
  }
  DropTarget1->ShowOutcome(told.text, told.attention);
}

void TMainForm::StartRunProgress() {
  StopButton->show();
  stopKey_->setEnabled(true);
}

// A window that is closing keeps saying so in the drop area.
void TMainForm::ShowRunProgress(const RunProgress& progress) {
  if (progress.file == 0) return;
  if (!closeAfterRun_) DropTarget1->SetText(RunProgressText(progress));
  setWindowTitle(RunProgressTitle(progress));
  const RunShare share = RunShareOf(progress);
  taskbar_->Show(share.done, share.total);
}

void TMainForm::EndRunProgress() {
  StopButton->hide();
  stopKey_->setEnabled(false);
  if (!closeAfterRun_) DropTarget1->SetText(kDropText);
  setWindowTitle(kTitle);
  taskbar_->Clear();
}

void TMainForm::StopRun() {
  if (run_) run_->RequestStop();
}

bool TMainForm::IsChecked(SettingEntry entry) const { return MainMenu->IsChecked(entry); }

void TMainForm::SetZielVerzeichnisCaption(const QString& caption) {
  MainMenu->ShowZielVerzeichnis(caption);
}

void TMainForm::SetDropTargetEnabled(bool enabled) { DropTarget1->setEnabled(enabled); }

void TMainForm::SetBusyIndicatorVisible(bool visible) { AniIndicator1->setVisible(visible); }

void TMainForm::AppendLog(std::string_view line) { MainMemo->AppendLine(line); }
void TMainForm::AppendLog(const LogEntry& entry) { MainMemo->AppendLine(entry); }

// The report box is gone once read; the log keeps what no run expected.
void TMainForm::LogFailure(const std::exception& failure) {
  MainMemo->AppendLine(FailureReportText(failure));
  MainMemo->ShowPendingLines();
}

int TMainForm::LogLineCount() const { return MainMemo->LineCount(); }

// A window that deletes itself on close would otherwise go in the middle of
// a run, while the run is still inside its drop handler.
bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::DeferredDelete && running_) {
    deleteAfterRun_ = true;
    return true;
  }
  return QMainWindow::event(event);
}

// The run goes on to the end of its files. Until then the window stays, so
// that the user sees it still working, and closes by itself.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QMainWindow::closeEvent(event);
    return;
  }
  event->ignore();
  if (std::exchange(closeAfterRun_, true)) return;
  const QString note =
      QStringLiteral("Das Fenster wird geschlossen, sobald die Bearbeitung fertig ist.");
  MainMemo->AppendLine(note);
  DropTarget1->SetText(note);
}

}  // namespace kalvoran
