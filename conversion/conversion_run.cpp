#include "conversion_run.h"

#include <exception>
#include <optional>

#include "conversion_error.h"
#include "failure_log.h"
#include "file_conversion.h"
#include "input_buffers.h"
#include "input_file.h"
#include "placed_targets.h"
#include "platform/path_rules.h"
#include "price_file_probe.h"
#include "target_buffer.h"
#include "zielformat.h"

namespace kalvoran {
namespace {

// What the files of a run share: the buffers it reads and writes through,
// taken once for all of them, what it has put in place, and how far it is.
struct RunContext {
  explicit RunContext(FileSystem& fileSystem) : placed(fileSystem) {}

  InputBuffers inputBuffers;
  TargetBuffer targetBuffer;
  PlacedTargets placed;
  RunProgress progress;
};

// Unlocks the window on every way out of a started run, and shows the
// progress while it runs.
class RunLock final {
 public:
  RunLock(ConversionHost& host, const RunProgress& progress) : host_(host) {
    host_.SetDropTargetEnabled(false);
    host_.SetBusyIndicatorVisible(true);
    host_.WatchProgress(&progress);
  }
  ~RunLock() {
    host_.WatchProgress(nullptr);
    host_.SetDropTargetEnabled(true);
    host_.SetBusyIndicatorVisible(false);
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  ConversionHost& host_;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void Log(ConversionHost& host, LogEvent event, std::string_view line, std::string_view input) {
  host.Log(LogEntry(event, line, input));
}

void LogProbe(ConversionHost& host, const ProbeResult& probe, const std::string& InFilename) {
  const std::string line = ProbeLogLine(probe, InFilename);
  LogEntry entry(ProbeLogEvent(probe), line, InFilename);
  entry.layout = LayoutName(probe);
  host.Log(entry);
}

// The first file after program start fixes the directory; every file
// completes it with the separator and shows it in the menu.
void CompleteZielVerzeichnis(ConversionHost& host, const std::string& InFilename) {
  std::string directory = host.ZielVerzeichnis();
  if (directory.empty()) directory = DirectoryPart(InFilename, NATIVE_PATH_STYLE);
  CompleteDirectory(directory, NATIVE_PATH_STYLE);
  host.SetZielVerzeichnis(directory);
  host.SetZielVerzeichnisCaption(directory);
}

PathOutcome RejectionOf(const ProbeResult& probe) {
  return probe.outcome == ProbeOutcome::ShortFile ? PathOutcome::NotPriceFile
                                                  : PathOutcome::NoValidFormat;
}

// An input that cannot be opened, or read for the probe, ends the run as a
// failure while converting does: with its line and nothing of it written.
PathResult NotOpened(ConversionHost& host, const std::exception& cause,
                     const std::string& InFilename, std::optional<RunFailure>& failure) {
  failure = LogFailure(host, cause, InFilename, {});
  return {PathOutcome::NotOpened};
}

PathResult TreatPath(ConversionHost& host, FileSystem& fileSystem, RunContext& run,
                     const TZielformat& format, const std::string& InFilename,
                     std::optional<RunFailure>& failure, std::size_t loopi) {
  if (fileSystem.IsDirectory(InFilename)) {
    Log(host, LogEvent::Folder, Quoted(InFilename) + " ist ein Verzeichnis", InFilename);
    return {PathOutcome::Folder};
  }
  if (InFilename.empty()) {
    Log(host, LogEvent::Unknown, "Datei \"\" ist unbekannt", InFilename);
    return {PathOutcome::EmptyName};
  }
  Log(host, LogEvent::Processing, "Datei " + Quoted(InFilename) + " wird bearbeitet", InFilename);
  CompleteZielVerzeichnis(host, InFilename);

  std::optional<InputFile> input;
  ProbeResult probe;
  try {
    input.emplace(fileSystem, InFilename, run.inputBuffers);
    run.progress.fileBytes = input->Size();
    probe = ProbePriceFile(input->Peek(PROBE_LENGTH));
  } catch (const NotRegularFileError&) {
    // Rejected as the probe rejects a file without a single record.
    LogProbe(host, ProbePriceFile({}), InFilename);
    return {PathOutcome::NotRegularFile};
  } catch (const std::exception& cause) {
    return NotOpened(host, cause, InFilename, failure);
  }
  LogProbe(host, probe, InFilename);
  if (!probe.Accepted()) return {RejectionOf(probe)};

  run.placed.NextInput(loopi);
  const PathResult result = ConvertRecords({host, fileSystem, run.targetBuffer, run.placed,
                                            run.progress, format, probe, InFilename, *input},
                                           failure);
  if (KindOf(result.outcome) == PathOutcomeKind::RunEnded) return result;
  input->Close();
  Log(host, LogEvent::Converted, "Datei " + Quoted(InFilename) + " konvertiert.", InFilename);
  return result;
}

}  // namespace

RunOutcome DropTarget1DragDrop(ConversionHost& host, std::span<const std::string> Files,
                               FileSystem& fileSystem) {
  RunOutcome outcome;
  const std::optional<TZielformat> format = ReadZielformat(host);
  if (!format) {
    Log(host, LogEvent::NoLineEnd, "Zeilenende muss CR, LF, LF/CR oder CR/LF sein", {});
    outcome.end = RunEnd::NotStarted;
    return outcome;
  }
  outcome.paths.reserve(Files.size());
  RunContext run(fileSystem);
  run.progress.files = Files.size();
  run.placed.ExpectInputs(Files);
  const RunLock lock(host, run.progress);
  host.ProcessPendingMessages();
  for (std::size_t loopi = 0; loopi < Files.size(); ++loopi) {
    const std::string& InFilename = Files[loopi];
    ++run.progress.file;
    run.progress.fileBytes = 0;
    run.progress.fileBytesDone = 0;
    if (host.StopRequested()) {
      Log(host, LogEvent::RunStopped, "Lauf abgebrochen.", {});
      outcome.end = RunEnd::Stopped;
      return outcome;
    }
    outcome.paths.push_back(
        TreatPath(host, fileSystem, run, *format, InFilename, outcome.failure, loopi));
    const PathOutcome last = outcome.paths.back().outcome;
    if (last == PathOutcome::Failed || last == PathOutcome::NotOpened) {
      outcome.end = RunEnd::Failed;
      LogNotTreated(host, Files.subspan(outcome.paths.size()));
      return outcome;
    }
    if (outcome.paths.back().outcome == PathOutcome::Stopped) {
      outcome.end = RunEnd::Stopped;
      return outcome;
    }
  }
  Log(host, LogEvent::JobDone, "Job done!", {});
  return outcome;
}

}  // namespace kalvoran
