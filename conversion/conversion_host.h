#pragma once

#include <string>
#include <string_view>

#include "failure_line.h"
#include "log_entry.h"
#include "run_progress.h"

namespace kalvoran {

// The settings entries whose check marks a run reads.
enum class SettingEntry {
  mi_CSV,
  mi_CRLF,
  mi_LF,
  mi_CR,
  mi_LFCR,
  mi_EURO,
  mi_HWG_Trennen,
  mi_UTF8,
  mi_UTF8_BOM,
  mi_Felder_Quoten,
  mi_XLSX,
};

// What a conversion run needs from the window, and nothing more. The window
// implements it with its widgets; tests and the command-line driver with
// plain fields.
class ConversionHost {
 public:
  virtual ~ConversionHost() = default;

  virtual bool IsChecked(SettingEntry entry) const = 0;

  // The target directory, which the front end keeps and shows; read at every
  // change of group in split mode, so handed out without a copy.
  virtual const std::string& ZielVerzeichnis() const = 0;
  virtual void SetZielVerzeichnis(const std::string& directory) = 0;
  // The caption of the menu entry that shows the target directory.
  virtual void SetZielVerzeichnisCaption(const std::string& caption) = 0;

  virtual void SetDropTargetEnabled(bool enabled) = 0;
  virtual void SetBusyIndicatorVisible(bool visible) = 0;

  // One line at the end of the log, UTF-8.
  virtual void AppendLog(std::string_view line) = 0;
  // The same with what the line says; a host that only shows the text
  // keeps this default.
  virtual void Log(const LogEntry& entry) { AppendLog(entry.text); }

  // Handles every queued window message without waiting for new ones.
  virtual void ProcessPendingMessages() = 0;
  // Asked after every record and before every path: true makes the run
  // stop there, putting nothing in place for the file it was converting.
  virtual bool StopRequested() const { return false; }
  // How the log tells the user to try again after a failure, in the terms
  // of this front end's controls.
  virtual WayOutWords WayOutWording() const {
    return {"versuchen Sie es erneut", "w\u00e4hlen Sie einen anderen Zielordner"};
  }
  // The run's progress, valid until the same call with nullptr at the end
  // of the run; a host that shows none keeps this default.
  virtual void WatchProgress(const RunProgress* /*progress*/) {}
};

}  // namespace kalvoran
