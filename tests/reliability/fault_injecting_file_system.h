#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kalvoran::testing {

enum class FileOperation {
  IsDirectory,
  OpenForReading,
  Stamp,
  Read,
  Write,
  Close,
  CreateStaged,
  Park,
  ReopenStaged,
  PutInPlace,
  Identify,
  IdentifyPath,
  IdentifyFolder,
  SyncData,
};

// The native file system with one chosen call failing: call number failAt
// (counted from 1 over all operations; 0 never fails) and, when persistent,
// every call after it, as on a network share that has gone away. Reads and
// writes are cut into small pieces, as the system is free to do, so that a
// small run makes many calls. Open handles are tracked to catch leaks and
// double closes. Calls may come from several threads (the input is read
// ahead on one of its own); each call is counted and carried out whole
// before the next.
class FaultInjectingFileSystem final : public FileSystem {
 public:
  struct Fault {
    FileOperation operation;
    bool onTargetFile;   // a handle opened for writing
    bool again = false;  // a Stamp of a handle stamped before
  };

  FaultInjectingFileSystem(std::int64_t failAt, bool persistent)
      : failAt_(failAt), persistent_(persistent) {}
  // The failAt-th call of one operation fails (and, when persistent, every
  // call of any operation after it).
  FaultInjectingFileSystem(FileOperation operation, std::int64_t failAt, bool persistent)
      : only_(operation), failAt_(failAt), persistent_(persistent) {}

  bool IsDirectory(const std::string& path) override;
  SystemResult<NativeHandle> OpenForReading(const std::string& path) override;
  SystemResult<FileStamp> Stamp(NativeHandle file) override;
  SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) override;
  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override;
  SystemResult<void> Close(NativeHandle file) override;
  SystemResult<StagedFile> CreateStaged(const std::string& path) override;
  SystemResult<void> Park(NativeHandle file, const std::string& path,
                          std::string& staging) override;
  SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                          const FileIdentity& parked) override;
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override;
  void Discard(NativeHandle file, const std::string& staging) override;
  SystemResult<void> SyncData(NativeHandle file) override;
  SystemResult<FileIdentity> Identify(NativeHandle file) override;
  std::optional<FileIdentity> IdentifyPath(const std::string& path) override;
  std::optional<FileIdentity> IdentifyFolder(const std::string& folder) override;
  // Not counted: a look that fails reads as a file system that tells case apart, as ext4 does.
  bool FoldsCase(const std::string& folder) override { return native_.FoldsCase(folder); }

  // Every staged file has its hidden name from the start, as on a file
  // system without unnamed files (FAT, exFAT, FUSE), where a fault must
  // leave no hidden file behind either.
  bool hiddenNames = false;

  // Read after the run, when no other thread calls any more.
  std::int64_t Calls() const { return calls_; }
  const std::vector<Fault>& Faults() const { return faults_; }
  // The first fault that can cost the run anything; see the definition for
  // the faults that lose nothing.
  std::optional<Fault> FirstHarmfulFault() const;
  // The fault a run that ended with that problem line (none: without one)
  // must have reported. Input is read ahead of the records, so a failed read counts
  // only when the run reports a read error, having reached its bytes:
  // another call may fail first, or the run may stop before them. Full
  // buffers are written behind, so a failed write likewise counts only when
  // the run reports a write error: a call of the run's own may fail before
  // the file waits for its write.
  std::optional<Fault> ReportedFault(const std::optional<std::string>& problem) const;
  std::size_t OpenHandles() const { return openHandles_.size(); }
  // Calls on handles that are not open, double closes included.
  const std::vector<std::string>& Misuses() const { return misuses_; }

 private:
  // Counts the call; true when it is to fail.
  bool Fails(FileOperation operation, bool onTargetFile = false, bool again = false);
  void Opened(NativeHandle file, bool forWriting);
  bool IsTarget(NativeHandle file, const char* operation);
  static SystemError InjectedError();
  static bool IsHarmful(const Fault& fault);

  FileSystem& native_ = NativeFileSystem();
  std::mutex mutex_;                         // one call at a time
  const std::optional<FileOperation> only_;  // the operation whose calls count; all when empty
  const std::int64_t failAt_;
  const bool persistent_;
  std::int64_t calls_ = 0;
  std::int64_t countedCalls_ = 0;
  bool struck_ = false;
  std::vector<Fault> faults_;
  std::map<NativeHandle, bool> openHandles_;  // handle -> opened for writing
  std::set<NativeHandle> stamped_;
  std::vector<std::string> misuses_;
};

// The line of the failure that ended a run, if one did, with the log cut
// after it. The lines after it must name, in order, every dropped path the
// run did not reach (each treated path has its first line: "wird
// bearbeitet", "ist ein Verzeichnis" or "ist unbekannt");
// false when they do not.
bool TakeProblem(std::vector<std::string>& log, const std::vector<std::string>& files,
                 std::optional<std::string>& problem);

}  // namespace kalvoran::testing
