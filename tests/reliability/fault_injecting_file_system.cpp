/*
 * Passes file operations on to the native file system and makes chosen calls fail with an injected
 * error, so that a test can see how a run copes. An operation takes the mutex, lets Fails count
 * the call and settle its fate, and reaches the native call only if it was spared. A ledger of
 * open handles, marked as input or target, exposes calls on handles that are not open. Once the
 * run is over, TakeProblem cuts the failure line out of its log, and ReportedFault matches that
 * line with the recorded faults; the fault queries take no lock, so no operation may still be
 * running.
 */
#include "fault_injecting_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "conversion_error.h"

namespace kalvoran::testing {
namespace {

// Small enough that a few records take several calls.
constexpr std::size_t kReadPiece = 256;
constexpr std::size_t kWritePiece = 512;

}  // namespace

// The fuzzer looks for this same EIO text in the message about a target that cannot be created.
SystemError FaultInjectingFileSystem::InjectedError() { return SystemError{std::strerror(EIO)}; }

// Expects mutex_ to be held and exactly one call per operation, since a second one would shift the
// count. Without only_, calls of every kind count towards failAt_.
bool FaultInjectingFileSystem::Fails(FileOperation operation, bool onTargetFile, bool again) {
  ++calls_;
  const bool counted = !only_ || *only_ == operation;
  if (counted) ++countedCalls_;
  // With only_ set to Write and failAt_ 3, the third write fails. The test of counted matters:
  // countedCalls_ stays at 3 until the next write, and calls of other kinds in between would fail
  // too. Once struck, persistent_ fails later calls of every kind; failAt_ 0 turns faults off.
  const bool fails =
      failAt_ > 0 && ((counted && countedCalls_ == failAt_) || (persistent_ && struck_));
  if (fails) {
    struck_ = true;
    faults_.push_back({operation, onTargetFile, again});
  }
  return fails;
}

// Answers whether the handle was opened for writing. Callers evaluate it as an argument of Fails,
// so a misuse is noted even when the call then fails.
bool FaultInjectingFileSystem::IsTarget(NativeHandle file, const char* operation) {
  const auto found = openHandles_.find(file);
  if (found == openHandles_.end()) {
    misuses_.push_back(std::string(operation) + " on a handle that is not open");
    return false;
  }
  return found->second;
}

bool FaultInjectingFileSystem::IsDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // The native call answers false when it cannot tell.
  if (Fails(FileOperation::IsDirectory)) return false;
  return native_.IsDirectory(path);
}

void FaultInjectingFileSystem::Opened(NativeHandle file, bool forWriting) {
  openHandles_[file] = forWriting;
  // The system may hand out a closed handle's value again. A leftover entry would make the first
  // Stamp of the new file look like a second one, and its fault harmless.
  stamped_.erase(file);
}

SystemResult<NativeHandle> FaultInjectingFileSystem::OpenForReading(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::OpenForReading)) return InjectedError();
  SystemResult<NativeHandle> file = native_.OpenForReading(path);
  if (file) Opened(*file, false);
  return file;
}

SystemResult<FileStamp> FaultInjectingFileSystem::Stamp(NativeHandle file) {
  const std::lock_guard lock(mutex_);
  // insert reports false for a handle already stamped; the mark is set even if this call then
  // fails.
  const bool again = !stamped_.insert(file).second;
  if (Fails(FileOperation::Stamp, IsTarget(file, "Stamp"), again)) return InjectedError();
  return native_.Stamp(file);
}

SystemResult<std::size_t> FaultInjectingFileSystem::Read(NativeHandle file, char* buffer,
                                                         std::size_t count) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::Read, IsTarget(file, "Read"))) return InjectedError();
  // Callers get short reads: 600 bytes take at least three calls, of at most 256, 256 and 88
  // bytes.
  return native_.Read(file, buffer, std::min(count, kReadPiece));
}

SystemResult<std::size_t> FaultInjectingFileSystem::Write(NativeHandle file, const char* data,
                                                          std::size_t count) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::Write, IsTarget(file, "Write"))) return InjectedError();
  return native_.Write(file, data, std::min(count, kWritePiece));
}

SystemResult<void> FaultInjectingFileSystem::Close(NativeHandle file) {
  const std::lock_guard lock(mutex_);
  // Settled before the erase below, because IsTarget needs the entry to tell a target from an
  // input.
  const bool fails = Fails(FileOperation::Close, IsTarget(file, "Close"));
  // A failed close still releases the handle, as close(2) does.
  if (openHandles_.erase(file) == 0) return InjectedError();
  SystemResult<void> closed = native_.Close(file);
  // A genuine error of the native close takes precedence over the injected one.
  if (closed && fails) return InjectedError();
  return closed;
}

SystemResult<StagedFile> FaultInjectingFileSystem::CreateStaged(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::CreateStaged, true)) return InjectedError();
  SystemResult<StagedFile> created = native_.CreateStaged(path);
  if (!created) return created;
  StagedFile staged = std::move(*created);
  // Sends a staged file that came back without a name down the path for named ones. These steps
  // call native_ directly, so they are neither counted nor made to fail.
  if (hiddenNames && staged.staging.empty()) {
    // Named and closed, then opened again by that name.
    const SystemResult<FileIdentity> identity = native_.Identify(staged.file);
    SystemResult<void> parked = identity ? native_.Park(staged.file, path, staged.staging)
                                         : SystemResult<void>(identity.Error());
    if (!parked) {
      native_.Discard(staged.file, staged.staging);
      return parked.Error();
    }
    const SystemResult<NativeHandle> reopened = native_.ReopenStaged(staged.staging, *identity);
    if (!reopened) {
      // Park has already closed the handle, so only the name is left to remove.
      native_.Discard(INVALID_NATIVE_HANDLE, staged.staging);
      return reopened.Error();
    }
    staged.file = *reopened;
  }
  // Entered only now, so that the ledger holds the reopened handle and not the one Park closed.
  Opened(staged.file, true);
  return staged;
}

SystemResult<void> FaultInjectingFileSystem::Park(NativeHandle file, const std::string& path,
                                                  std::string& staging) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::Park, IsTarget(file, "Park"))) return InjectedError();
  SystemResult<void> parked = native_.Park(file, path, staging);
  // After a failed park the handle stays in the ledger, and the caller still has to give it up.
  if (parked) openHandles_.erase(file);
  return parked;
}

SystemResult<NativeHandle> FaultInjectingFileSystem::ReopenStaged(const std::string& staging,
                                                                  const FileIdentity& parked) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::ReopenStaged, true)) return InjectedError();
  SystemResult<NativeHandle> file = native_.ReopenStaged(staging, parked);
  if (file) Opened(*file, true);
  return file;
}

// Fails as the system may: the file is closed and whatever stays of it is
// removed with it.
SystemResult<void> FaultInjectingFileSystem::PutInPlace(NativeHandle file, std::string& staging,
                                                        const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!IsTarget(file, "PutInPlace")) return InjectedError();
  // The handle is used up whether or not the call succeeds, so it leaves the ledger before the
  // fault is settled.
  openHandles_.erase(file);
  if (Fails(FileOperation::PutInPlace, true)) {
    native_.Discard(file, staging);
    // Leaves the caller no name to remove a second time.
    staging.clear();
    return InjectedError();
  }
  return native_.PutInPlace(file, staging, path);
}

// Does not go through Fails, so cleaning up still works while a persistent fault lasts.
void FaultInjectingFileSystem::Discard(NativeHandle file, const std::string& staging) {
  const std::lock_guard lock(mutex_);
  if (file != INVALID_NATIVE_HANDLE) {
    // Called only to record a misuse, such as discarding a handle twice; the answer is not needed.
    IsTarget(file, "Discard");
    openHandles_.erase(file);
  }
  native_.Discard(file, staging);
}

SystemResult<FileIdentity> FaultInjectingFileSystem::Identify(NativeHandle file) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::Identify, IsTarget(file, "Identify"))) return InjectedError();
  return native_.Identify(file);
}

std::optional<FileIdentity> FaultInjectingFileSystem::IdentifyPath(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // The native call answers nothing when it cannot tell.
  if (Fails(FileOperation::IdentifyPath)) return std::nullopt;
  return native_.IdentifyPath(path);
}

SystemResult<void> FaultInjectingFileSystem::SyncData(NativeHandle file) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::SyncData, IsTarget(file, "SyncData"))) return InjectedError();
  return native_.SyncData(file);
}

std::optional<FileIdentity> FaultInjectingFileSystem::IdentifyFolder(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  if (Fails(FileOperation::IdentifyFolder)) return std::nullopt;
  return native_.IdentifyFolder(folder);
}

// Faults that lose nothing: a failed directory test reads as "no directory"
// for a file, a failed look at a name or a folder as "nothing of this run
// there" (the run has no two names of one file), a failed second look at
// an input as "unchanged", and an input that fails to close has been read
// completely.
bool FaultInjectingFileSystem::IsHarmful(const Fault& fault) {
  switch (fault.operation) {
    case FileOperation::IsDirectory:
    case FileOperation::IdentifyPath:
    case FileOperation::IdentifyFolder:
      return false;
    case FileOperation::Stamp:
      return !fault.again;
    case FileOperation::Close:
      // On a target, a delayed write error may surface only at the close.
      return fault.onTargetFile;
    default:
      return true;
  }
}

std::optional<FaultInjectingFileSystem::Fault> FaultInjectingFileSystem::FirstHarmfulFault() const {
  for (const auto& fault : faults_) {
    if (IsHarmful(fault)) return fault;
  }
  return std::nullopt;
}

// Returns the first harmful fault that the problem line can stand for. Read and Write faults count
// only if the line names that kind of error: after a Read and then a Write fault, a line about a
// write error yields the Write. Without a problem line both are passed over, but any other harmful
// fault is still returned, and the caller's check for a line then fails.
std::optional<FaultInjectingFileSystem::Fault> FaultInjectingFileSystem::ReportedFault(
    const std::optional<std::string>& problem) const {
  const auto reported = [&](std::string_view error) {
    return problem && problem->starts_with("Wir haben ein Problem: " + std::string(error));
  };
  const bool readErrorReported = reported(STREAM_READ_ERROR);
  const bool writeErrorReported = reported(STREAM_WRITE_ERROR);
  for (const auto& fault : faults_) {
    if (!IsHarmful(fault)) continue;
    if (fault.operation == FileOperation::Read && !readErrorReported) continue;
    if (fault.operation == FileOperation::Write && !writeErrorReported) continue;
    return fault;
  }
  return std::nullopt;
}

// Returns whether the lines after the last problem line name exactly the files not yet treated, in
// order. Those lines are erased, but the problem line stays as the log's last, which CheckReported
// relies on. A log without a problem line gives true and an empty problem.
bool TakeProblem(std::vector<std::string>& log, const std::vector<std::string>& files,
                 std::optional<std::string>& problem) {
  problem.reset();
  const auto found = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
    return line.starts_with("Wir haben ein Problem: ");
  });
  if (found == log.rend()) return true;
  // base() of a reverse iterator points one past the element found.
  const auto at = found.base() - 1;
  problem = *at;
  // Each such line stands for one file dealt with. With three files and one such line before the
  // problem, exactly the second and third must be listed after it.
  const auto treated =
      static_cast<std::size_t>(std::count_if(log.begin(), at, [](const std::string& line) {
        return line.ends_with("\" wird bearbeitet") || line.ends_with("\" ist ein Verzeichnis") ||
               line == "Datei \"\" ist unbekannt";
      }));
  std::vector<std::string> expected;
  for (std::size_t i = treated; i < files.size(); ++i) {
    expected.push_back("Datei \"" + files[i] + "\" wird nicht bearbeitet.");
  }
  // Compared before the erase removes these lines; giving both ends makes a missing or surplus
  // line count as a difference.
  const bool named = std::equal(at + 1, log.end(), expected.begin(), expected.end());
  log.erase(at + 1, log.end());
  return named;
}

}  // namespace kalvoran::testing
