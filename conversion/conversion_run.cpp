/*
 * Takes a list of paths through one conversion run, in order and one at a time. ConvertPaths
 * checks the line end, sets up what the files share, and passes each path to TreatPath, which
 * rejects it, or opens, probes and converts it. A rejected path lets the run go on; a failure or a
 * stop ends it. The outcome holds one result for each path treated, so its length also tells where
 * the run ended.
 */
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

// Ends the observer's watch of the progress on every way out of a started
// run.
class ProgressWatch final {
 public:
  // Hands out a pointer to progress, which therefore has to outlive this object; the destructor
  // withdraws it with nullptr.
  ProgressWatch(RunObserver& observer, const RunProgress& progress) : observer_(observer) {
    observer_.WatchProgress(&progress);
  }
  ~ProgressWatch() { observer_.WatchProgress(nullptr); }
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

 private:
  RunObserver& observer_;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void Log(RunObserver& observer, LogEvent event, std::string_view line, std::string_view input) {
  observer.Log(LogEntry(event, line, input));
}

void LogProbe(RunObserver& observer, const ProbeResult& probe, const std::string& InFilename) {
  const std::string line = ProbeLogLine(probe, InFilename);
  LogEntry entry(ProbeLogEvent(probe), line, InFilename);
  entry.layout = LayoutName(probe);
  observer.Log(entry);
}

// The first file after program start fixes the directory; every file
// completes it with the separator.
void CompleteZielVerzeichnis(TargetFolder& folder, const std::string& InFilename) {
  std::string directory = folder.ZielVerzeichnis();
  // Only an empty directory is taken from the input, so later files keep the one already set.
  if (directory.empty()) directory = DirectoryPart(InFilename, NATIVE_PATH_STYLE);
  CompleteDirectory(directory, NATIVE_PATH_STYLE);
  folder.SetZielVerzeichnis(directory);
}

PathOutcome RejectionOf(const ProbeResult& probe) {
  // Meant for a probe that was not accepted: whatever is not a short file comes out as
  // NoValidFormat.
  return probe.outcome == ProbeOutcome::ShortFile ? PathOutcome::NotPriceFile
                                                  : PathOutcome::NoValidFormat;
}

// An input that cannot be opened, or read for the probe, ends the run as a
// failure while converting does: with its line and nothing of it written.
PathResult NotOpened(RunObserver& observer, const std::exception& cause,
                     const std::string& InFilename, std::optional<RunFailure>& failure) {
  // The caller's failure is filled here, and the outcome NotOpened then makes ConvertPaths end the
  // run.
  failure = LogFailure(observer, cause, InFilename, {});
  return {PathOutcome::NotOpened};
}

PathResult TreatPath(RunObserver& observer, TargetFolder& folder, FileSystem& fileSystem,
                     RunContext& run, const TZielformat& format, const std::string& InFilename,
                     std::optional<RunFailure>& failure, std::size_t loopi) {
  if (fileSystem.IsDirectory(InFilename)) {
    Log(observer, LogEvent::Folder, Quoted(InFilename) + " ist ein Verzeichnis", InFilename);
    return {PathOutcome::Folder};
  }
  if (InFilename.empty()) {
    Log(observer, LogEvent::Unknown, "Datei \"\" ist unbekannt", InFilename);
    return {PathOutcome::EmptyName};
  }
  Log(observer, LogEvent::Processing, "Datei " + Quoted(InFilename) + " wird bearbeitet",
      InFilename);
  CompleteZielVerzeichnis(folder, InFilename);

  // Optional so that the file can be opened inside the try block and still be there for the
  // conversion after it.
  std::optional<InputFile> input;
  ProbeResult probe;
  // NotRegularFileError is itself a std::exception, so its handler has to come first; otherwise
  // such a name would end the whole run instead of being rejected alone.
  try {
    input.emplace(fileSystem, InFilename, run.inputBuffers);
    run.progress.fileBytes = input->Size();
    probe = ProbePriceFile(input->Peek(PROBE_LENGTH));
  } catch (const NotRegularFileError&) {
    // Rejected as the probe rejects a file without a single record.
    LogProbe(observer, ProbePriceFile({}), InFilename);
    return {PathOutcome::NotRegularFile};
  } catch (const std::exception& cause) {
    return NotOpened(observer, cause, InFilename, failure);
  }
  LogProbe(observer, probe, InFilename);
  if (!probe.Accepted()) return {RejectionOf(probe)};

  run.placed.NextInput(loopi);
  const PathResult result =
      ConvertRecords({observer, folder, fileSystem, run.targetBuffer, run.placed, run.progress,
                      format, probe, InFilename, *input},
                     failure);
  // An outcome that ends the run returns before the line that reports the file as converted.
  if (KindOf(result.outcome) == PathOutcomeKind::RunEnded) return result;
  input->Close();
  Log(observer, LogEvent::Converted, "Datei " + Quoted(InFilename) + " konvertiert.", InFilename);
  return result;
}

}  // namespace

RunOutcome ConvertPaths(TZielformat format, TargetFolder& folder,
                        std::span<const std::string> paths, RunObserver& observer,
                        FileSystem& fileSystem) {
  RunOutcome outcome;
  // Checked before any path is touched: without a line end the run is NotStarted, with no path
  // results and no watch of the progress.
  if (format.sOutZeilenEnde.empty()) {
    Log(observer, LogEvent::NoLineEnd, "Zeilenende muss CR, LF, LF/CR oder CR/LF sein", {});
    outcome.end = RunEnd::NotStarted;
    return outcome;
  }
  outcome.paths.reserve(paths.size());
  RunContext run(fileSystem);
  run.progress.files = paths.size();
  run.placed.ExpectInputs(paths);
  // Declared after run, so it is destroyed first and the observer lets go of the progress while
  // that still exists.
  const ProgressWatch watch(observer, run.progress);
  for (std::size_t loopi = 0; loopi < paths.size(); ++loopi) {
    const std::string& InFilename = paths[loopi];
    // The progress moves to this path, with its byte counts at zero, before Tick, so the observer
    // does not see the last file's numbers under the new one.
    ++run.progress.file;
    run.progress.fileBytes = 0;
    run.progress.fileBytesDone = 0;
    // A stop here leaves this path without a result, as it was not begun.
    if (observer.Tick()) {
      Log(observer, LogEvent::RunStopped, "Lauf abgebrochen.", {});
      outcome.end = RunEnd::Stopped;
      return outcome;
    }
    outcome.paths.push_back(
        TreatPath(observer, folder, fileSystem, run, format, InFilename, outcome.failure, loopi));
    const PathOutcome last = outcome.paths.back().outcome;
    if (last == PathOutcome::Failed || last == PathOutcome::NotOpened) {
      outcome.end = RunEnd::Failed;
      // The failed path already has its result, so the rest starts right after it: if the third of
      // five fails, subspan(3) is the fourth and fifth. If the last one fails, it is empty.
      LogNotTreated(observer, paths.subspan(outcome.paths.size()));
      return outcome;
    }
    if (outcome.paths.back().outcome == PathOutcome::Stopped) {
      outcome.end = RunEnd::Stopped;
      return outcome;
    }
  }
  // Also reached when paths were rejected on the way, or when the list was empty.
  Log(observer, LogEvent::JobDone, "Job done!", {});
  return outcome;
}

}  // namespace kalvoran
