#pragma once

#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drop_target.h"
#include "file_dialog.h"
#include "file_manager.h"
#include "folder_dialog.h"
#include "run_progress.h"
#include "run_progress_text.h"
#include "run_state.h"
#include "window_run_observer.h"
#include "window_target_folder.h"

class QPushButton;
class QShortcut;

namespace kalvoran {

class BusyIndicator;
class LogMemo;
class SettingsMenu;
class TaskbarProgress;

// The program's one window: settings menu, drop area, log and busy
// indicator. A drop runs the conversion right after the drop event.
class TMainForm final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Puts the settings' defaults in place and empties the target directory.
  void FormCreate(QObject* Sender);
  // The one click handler of the settings entries.
  void SelectMenuItem(QObject* Sender);
  // Converts the dropped paths; returns when the run is over.
  void DropTarget1DragDrop(const NativePaths& Files);
  // The same for paths in Unicode, as dialogs and tests have them.
  void DropTarget1DragDrop(const QStringList& Files);
  // Converts the paths once the event loop next turns: after the event
  // that brought them has been handled to its end.
  // While a run goes on, they wait for it and every drop before them.
  void ConvertSoon(const NativePaths& Files);
  // Files from another start of the program: the window comes to the front
  // and converts them with its own settings, after any run in progress.
  void TakeHandedOverFiles(const NativePaths& Files);
  // False once the window has closed for good.
  bool TakesHandedOverFiles() const { return !closed_; }

  // The target directory: empty or a directory path, UTF-8 in native form,
  // shown in the menu. The folder dialog sets it, the run completes it.
  const std::string& ZielVerzeichnis() const { return zielFolder_.ZielVerzeichnis(); }
  void SetZielVerzeichnis(const std::string& directory) {
    zielFolder_.SetZielVerzeichnis(directory);
  }

  // How far the run is, in the drop area, the title and on the task bar:
  // from its start, a few times a second while it goes on, to its end.
  void StartRunProgress();
  void ShowRunProgress(const RunProgress& progress, const RunShare& share);
  void EndRunProgress();
  // Asks the run to stop after the record it is on (Esc, StopButton).
  void StopRun();

  // One line of the run at the end of the log.
  void AppendLog(const LogEntry& entry);
  int LogLineCount() const;

  // The folder and file dialogs; tests answer them themselves.
  SelectDirectoryFunction SelectDirectory = kalvoran::SelectDirectory;
  SelectFilesFunction SelectFiles = kalvoran::SelectFiles;
  ShowFolderFunction ShowFolder = kalvoran::ShowFolderInFileManager;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ChooseZielVerzeichnis();
  void ChooseFiles();
  void OpenZielordner();
  void LogFailure(const std::exception& failure);
  QSize MinimumClientSize() const;
  void SetTitle(const QString& title);
  void RememberPriceFolder(const NativePaths& paths);
  // Moves the run state on and the drop area with it, which takes drops
  // when idle only; returns the state before.
  RunState Enter(RunEvent event);
  // Converts the paths once the event loop next turns.
  void QueueRun(NativePaths Files);

  SettingsMenu* MainMenu;
  LogMemo* MainMemo;
  DropTarget* DropTarget1;
  BusyIndicator* AniIndicator1;
  // Shown over the drop area while a run goes on.
  QPushButton* StopButton;
  WindowTargetFolder zielFolder_;
  // The folder of the price files dropped or chosen last since the start.
  QString lastPriceFolder_;
  QShortcut* stopKey_;
  std::unique_ptr<TaskbarProgress> taskbar_;
  RunState runState_ = RunState::Idle;
  // The window's side of the run going on, while it is inside the
  // conversion.
  std::optional<WindowRunObserver> run_;
  // Drops that came while a run was queued or went on, oldest first.
  std::deque<NativePaths> waiting_;
  bool closed_ = false;
  // A run of those that waited went wrong; a close asked for keeps the
  // window open then.
  bool attentionBeforeClose_ = false;
};

}  // namespace kalvoran
