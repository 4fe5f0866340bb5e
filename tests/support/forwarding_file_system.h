/*
 * Passes each file system call unchanged to the native one, so that a test double has to write out
 * only the calls it changes. An override does its own work and then calls native_ with the
 * arguments it wants the disk to see, or returns an error without calling it. The native object
 * knows nothing of the wrapper, so calls it makes internally do not come back through an override.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace kalvoran::testing {

// Hands every call to the running system's file system; a test derives from
// it and overrides only the calls it watches or breaks.
class ForwardingFileSystem : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override { return native_.IsDirectory(path); }
  SystemResult<NativeHandle> OpenForReading(const std::string& path) override {
    return native_.OpenForReading(path);
  }
  SystemResult<FileStamp> Stamp(NativeHandle file) override { return native_.Stamp(file); }
  SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) override {
    return native_.Read(file, buffer, count);
  }
  // The count comes back as the native call reports it, so callers see short writes.
  // FillingFileSystem relies on this: with 3 bytes of capacity left, a write of 10 hands on 3, and
  // the next one fails.
  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    return native_.Write(file, data, count);
  }
  SystemResult<void> Close(NativeHandle file) override { return native_.Close(file); }
  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    return native_.CreateStaged(path);
  }
  // The staging name is passed by reference, so a change made by the native call reaches the
  // caller.
  SystemResult<void> Park(NativeHandle file, const std::string& path,
                          std::string& staging) override {
    return native_.Park(file, path, staging);
  }
  SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                          const FileIdentity& parked) override {
    return native_.ReopenStaged(staging, parked);
  }
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override {
    return native_.PutInPlace(file, staging, path);
  }
  void Discard(NativeHandle file, const std::string& staging) override {
    native_.Discard(file, staging);
  }
  SystemResult<void> SyncData(NativeHandle file) override { return native_.SyncData(file); }
  void Reserve(NativeHandle file, std::int64_t bytes) override { native_.Reserve(file, bytes); }
  void ReleaseReserve(NativeHandle file) override { native_.ReleaseReserve(file); }
  SystemResult<FileIdentity> Identify(NativeHandle file) override { return native_.Identify(file); }
  // Independent of Identify: a class that alters only this result leaves the identity of open
  // handles as it was.
  std::optional<FileIdentity> IdentifyPath(const std::string& path) override {
    return native_.IdentifyPath(path);
  }
  std::optional<FileIdentity> IdentifyFolder(const std::string& folder) override {
    return native_.IdentifyFolder(folder);
  }
  bool FoldsCase(const std::string& folder) override { return native_.FoldsCase(folder); }
  std::size_t RemoveAbandonedStaging(const std::string& folder) override {
    return native_.RemoveAbandonedStaging(folder);
  }

 protected:
  // Not owned, and protected so that overrides can reach the real disk through it.
  FileSystem& native_ = NativeFileSystem();
};

}  // namespace kalvoran::testing
