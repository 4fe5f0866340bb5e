#include "main_form.h"

#include <QAccessibleEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoopLocker>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "about_box.h"
#include "busy_indicator.h"
#include "client_area_layout.h"
#include "conversion_run.h"
#include "drop_target.h"
#include "failure_report_box.h"
#include "failure_report_text.h"
#include "log_memo.h"
#include "log_memo_accessible.h"
#include "menu_bar_style.h"
#include "platform/file_system_path.h"
#include "platform/replaced_name_lookup.h"
#include "run_outcome_text.h"
#include "run_progress_text.h"
#include "run_share.h"
#include "settings_menu.h"
#include "taskbar_progress.h"

namespace kalvoran {

namespace {

// The area below the menu bar; it places the three controls by hand because
// the busy indicator floats over the drop area and scales with the window.
class ClientArea final : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {}

  void Place(QWidget* memo, DropTarget* dropTarget, QWidget* indicator, QWidget* stopButton) {
    memo_ = memo;
    dropTarget_ = dropTarget;
    indicator_ = indicator;
    stopButton_ = stopButton;
    stopButton->installEventFilter(this);
    Arrange(size());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    Arrange(event->size());
    QWidget::resizeEvent(event);
  }

  // The drop area's text makes room for the stop button while it is there.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == stopButton_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
      Arrange(size());
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void Arrange(QSize client) {
    if (!memo_) return;
    const ClientAreaLayout layout = LayoutClientArea(client, stopButton_->sizeHint());
    memo_->setGeometry(layout.log);
    dropTarget_->setGeometry(layout.dropTarget);
    indicator_->setGeometry(layout.busyIndicator);
    stopButton_->setGeometry(layout.stopButton);
    constexpr int kGap = 6;
    if (stopButton_->isVisibleTo(this)) {
      dropTarget_->SetTextReserve(layout.stopButton.right() + 1 + kGap,
                                  client.width() - layout.busyIndicator.left() + kGap);
    } else {
      dropTarget_->SetTextReserve(0, 0);
    }
  }

  QWidget* memo_ = nullptr;
  DropTarget* dropTarget_ = nullptr;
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

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, kTitleBarButtons),
      MainMenu(new SettingsMenu(*menuBar())),
      zielFolder_(*MainMenu) {
  setWindowTitle(kTitle);
  auto* menuBarStyle = new MenuBarStyle;
  menuBarStyle->setParent(menuBar());
  menuBar()->setStyle(menuBarStyle);

  auto* client = new ClientArea(this);
  // Created in drawing order: a later control lies on top of an earlier one.
  MainMemo = new LogMemo(client);
  MainMemo->setObjectName(QStringLiteral("MainMemo"));
  DropTarget1 = new DropTarget(client);
  DropTarget1->setObjectName(QStringLiteral("DropTarget1"));
  DropTarget1->SetIdleText(kDropText);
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
  const QSize minimum = MinimumClientSize();
  resize(DESIGN_CLIENT_SIZE.expandedTo(minimum) + QSize(0, menuHeight));
  setMinimumSize(minimum + QSize(0, menuHeight));

  for (QAction* entry : MainMenu->SelectableEntries()) {
    connect(entry, &QAction::triggered, this, [this, entry] { SelectMenuItem(entry); });
  }
  connect(MainMenu->ZielordnerOeffnenEntry(), &QAction::triggered, this,
          &TMainForm::OpenZielordner);
  connect(MainMenu->UeberEntry(), &QAction::triggered, this, [this] { ShowAboutBox(this); });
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

// The drop area at its full height with its text on one line, the menu
// bar's titles in one row, the stop button and the busy indicator clear of
// the frame and the arrow, and a few rows of the log below.
QSize TMainForm::MinimumClientSize() const {
  constexpr int kLogRows = 4;
  constexpr int kTextRoom = 2 * 10 + 20;
  constexpr int kArrowHalf = 25;
  constexpr int kClearance = 4;
  const QFontMetrics metrics = fontMetrics();
  int width = std::max(metrics.horizontalAdvance(DropTarget1->Text()) + kTextRoom,
                       menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().width());
  width = std::min(width, DESIGN_CLIENT_SIZE.width());
  const QSize button = StopButton->sizeHint();
  const auto fits = [&](int candidate) {
    const ClientAreaLayout layout =
        LayoutClientArea(QSize(candidate, DESIGN_CLIENT_SIZE.height()), button);
    const int arrowLeft = candidate / 2 - kArrowHalf;
    const int arrowRight = candidate / 2 + kArrowHalf;
    return layout.stopButton.left() >= kClearance &&
           layout.stopButton.right() < arrowLeft - kClearance &&
           layout.busyIndicator.left() > arrowRight + kClearance &&
           layout.busyIndicator.right() < candidate - kClearance;
  };
  // The button keeps its size; the area around it grows until it fits,
  // beyond the design width only for a system font far larger than usual.
  constexpr int kWidest = 4 * DESIGN_CLIENT_SIZE.width();
  while (width < kWidest && !fits(width)) ++width;
  const int logHeight =
      kLogRows * MainMemo->fontMetrics().lineSpacing() + 2 * MainMemo->frameWidth() + 2 * 4;
  return {width, DROP_TARGET_HEIGHT + logHeight};
}

void TMainForm::FormCreate(QObject*) {
  MainMenu->CheckDefaults();
  zielFolder_.Empty();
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
                       QString::fromStdString(ZielVerzeichnis()), chosen)) {
    return;
  }
  zielFolder_.SetZielVerzeichnis(chosen.toStdString());
}

// The folder the target files go to, in the file manager. One that is gone
// is said so in the log, as the program says everything.
void TMainForm::OpenZielordner() {
  const QString folder = QString::fromStdString(ZielVerzeichnis());
  if (folder.isEmpty()) return;
  const QString quoted = QStringLiteral("\"") + folder + QStringLiteral("\"");
  if (!QFileInfo(folder).isDir()) {
    MainMemo->AppendLine(QStringLiteral("Zielordner ") + quoted +
                         QStringLiteral(" gibt es nicht (mehr). Unter \u201eZielverzeichnis\u201c "
                                        "l\u00e4sst sich ein anderer w\u00e4hlen."));
    return;
  }
  if (!ShowFolder(folder)) {
    MainMemo->AppendLine(QStringLiteral("Zielordner ") + quoted +
                         QStringLiteral(" lie\u00df sich nicht im Dateimanager \u00f6ffnen."));
  }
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
  QStringList files =
      SelectFiles(this, QStringLiteral("Preisdateien w\u00e4hlen"), lastPriceFolder_);
  if (files.isEmpty()) return;
  for (QString& file : files) file = QDir::toNativeSeparators(file);
  ConvertSoon(FromUnicode(files));
}

// A run inside the drop event would keep the system's drop code waiting
// for the whole run, with the window that the drop came to possibly gone by
// then. The area takes no second drop meanwhile.
void TMainForm::ConvertSoon(const NativePaths& Files) {
  if (runState_ != RunState::Idle) {
    waiting_.push_back(Files);
    return;
  }
  QueueRun(Files);
}

// A close in between waits for the run as a close during it does.
void TMainForm::QueueRun(NativePaths Files) {
  Enter(RunEvent::Queued);
  QMetaObject::invokeMethod(
      this, [this, Files = std::move(Files)] { DropTarget1DragDrop(Files); }, Qt::QueuedConnection);
}

RunState TMainForm::Enter(RunEvent event) {
  const RunState before = runState_;
  runState_ = NextRunState(before, event);
  DropTarget1->setEnabled(runState_ == RunState::Idle);
  return before;
}

void TMainForm::TakeHandedOverFiles(const NativePaths& Files) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (Files.empty()) return;
  if (runState_ != RunState::Idle) {
    MainMemo->AppendLine(
        QStringLiteral("Weitere Dateien warten, bis die laufende Bearbeitung fertig ist."));
  }
  ConvertSoon(Files);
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
  RememberPriceFolder(Files);
  // Closing the window inside the run must not end the event loop before
  // the run is over: the failure report below needs a loop of its own, and
  // a loop that is quitting returns at once. Once the locker goes, the
  // program ends if no window is left.
  const QEventLoopLocker keepLoopUntilRunIsOver;
  Enter(RunEvent::Started);
  // The settings as the menu shows them now: a change during the run
  // reaches the next drop.
  const TZielformat format = MainMenu->Zielformat();
  // What no run expects (it reports its own failures in the log) is shown
  // as the default report here, before it could unwind through the toolkit,
  // and after the log shows every line of the run.
  std::optional<RunOutcome> outcome;
  std::size_t treated = 0;
  int problemLine = -1;
  ReportingFailures(this, [&] {
    const NativePaths paths = OpenablePaths(Files, *MainMemo);
    treated = paths.size();
    WindowRunObserver& observer = run_.emplace(*this, RunShareMeter(RunShareMeter::SizesOf(paths)));
    AniIndicator1->show();
    const auto runOver = qScopeGuard([&] {
      AniIndicator1->hide();
      problemLine = observer.ProblemLine();
      run_.reset();
    });
    try {
      outcome = ConvertPaths(format, zielFolder_, paths, observer);
    } catch (const std::exception& failure) {
      LogFailure(failure);
      throw;
    } catch (...) {
      MainMemo->ShowPendingLines();
      throw;
    }
  });
  MainMemo->ShowPendingLines();
  const RunOutcomeText told =
      outcome ? DescribeRunOutcome(*outcome, treated)
              : RunOutcomeText{QStringLiteral("Fehler: die Umwandlung ist gescheitert \u2013 "
                                              "Einzelheiten im Protokoll"),
                               true};
  if (told.attention && problemLine >= 0) MainMemo->ShowLine(problemLine);
  // A window that is to close or go converts what waits first, and still
  // stays open then if one of those runs went wrong.
  if (!waiting_.empty()) {
    attentionBeforeClose_ =
        runState_ == RunState::ClosingWhenDone && (attentionBeforeClose_ || told.attention);
    DropTarget1->ShowOutcome(told.text, told.attention);
    NativePaths next = std::move(waiting_.front());
    waiting_.pop_front();
    QueueRun(std::move(next));
    return;
  }
  const RunState ended = Enter(RunEvent::Finished);
  if (ended == RunState::ClosingWhenDone) {
    if (!std::exchange(attentionBeforeClose_, false) && !told.attention) {
      close();
      return;
    }
    // A close asked for during the run would hide what went wrong.
    MainMemo->AppendLine(kStaysOpenNote);
    DropTarget1->ShowOutcome(told.text + QStringLiteral(". ") + kStaysOpenNote, true);
    return;
  }
  if (ended == RunState::DeletingWhenDone) {
    // Qt drops a second deleteLater() of an object with events still queued
    // once it has posted one, as it did for the deletion put off: the
    // application deletes the window instead, outside the window's events.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [form = QPointer<TMainForm>(this)] { delete form.data(); },
        Qt::QueuedConnection);
  }
  attentionBeforeClose_ = false;
  DropTarget1->ShowOutcome(told.text, told.attention);
}

// Where the user's price files are, as the last drop or choice showed: the
// file dialog opens there. A drop of folders only changes nothing.
void TMainForm::RememberPriceFolder(const NativePaths& paths) {
  for (const std::string& path : paths) {
    const std::filesystem::path name = FileSystemPath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) continue;
    // A folder whose name is not UTF-8 cannot be named to the dialog; it
    // then opens in Documents.
    lastPriceFolder_ =
        QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absolutePath());
    return;
  }
}

void TMainForm::StartRunProgress() {
  StopButton->show();
  stopKey_->setEnabled(true);
  AniIndicator1->SetPercent(-1);
  DropTarget1->AnnounceRunStart();
}

// A window that is closing keeps saying so in the drop area.
void TMainForm::ShowRunProgress(const RunProgress& progress, const RunShare& share) {
  if (progress.file == 0) return;
  if (runState_ != RunState::ClosingWhenDone) DropTarget1->SetText(RunProgressText(progress));
  SetTitle(RunProgressTitle(progress, share));
  AniIndicator1->SetPercent(RunPercent(share));
  taskbar_->Show(share.done, share.total);
}

void TMainForm::EndRunProgress() {
  if (StopButton->isVisible()) {
    DropTarget1->IgnoreClicksBrieflyOn(QRect(
        DropTarget1->mapFrom(StopButton->parentWidget(), StopButton->pos()), StopButton->size()));
  }
  StopButton->hide();
  stopKey_->setEnabled(false);
  if (runState_ != RunState::ClosingWhenDone) DropTarget1->SetText(kDropText);
  SetTitle(kTitle);
  AniIndicator1->SetPercent(-1);
  taskbar_->Clear();
}

// The title is the window's name to screen readers; they hear of a new one
// only when told.
void TMainForm::SetTitle(const QString& title) {
  if (title == windowTitle()) return;
  setWindowTitle(title);
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  LogMemoAccessible::Announce(changed);
}

void TMainForm::StopRun() {
  if (run_) run_->RequestStop();
}

void TMainForm::AppendLog(const LogEntry& entry) { MainMemo->AppendLine(entry); }

// The report box is gone once read; the log keeps what no run expected.
void TMainForm::LogFailure(const std::exception& failure) {
  MainMemo->AppendLine(FailureReportText(failure));
  MainMemo->ShowPendingLines();
}

int TMainForm::LogLineCount() const { return MainMemo->LineCount(); }

// A window that is deleted would otherwise go in the middle of a run, while
// the run is still inside its drop handler.
bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::DeferredDelete && runState_ != RunState::Idle) {
    Enter(RunEvent::DeleteAsked);
    return true;
  }
  return QMainWindow::event(event);
}

// The run goes on to the end of its files. Until then the window stays, so
// that the user sees it still working, and closes by itself.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (runState_ == RunState::Idle) {
    QMainWindow::closeEvent(event);
    closed_ = event->isAccepted();
    return;
  }
  event->ignore();
  if (Enter(RunEvent::CloseAsked) == runState_) return;
  const QString note =
      QStringLiteral("Das Fenster wird geschlossen, sobald die Bearbeitung fertig ist.");
  MainMemo->AppendLine(note);
  DropTarget1->SetText(note);
}

}  // namespace kalvoran
