#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace kalvoran::testing {

// Hands every call to the running system's file system; a test derives from
// it and overrides only the calls it watches or breaks.
class ForwardingFileSystem : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override { return native_.IsDirectory(path); }
  NativeHandle OpenForReading(const std::string& path, SystemError& error) override {
    return native_.OpenForReading(path, error);
  }
  bool Stamp(NativeHandle file, FileStamp& stamp, SystemError& error) override {
    return native_.Stamp(file, stamp, error);
  }
  std::int64_t Read(NativeHandle file, char* buffer, std::size_t count) override {
    return native_.Read(file, buffer, count);
  }
  std::int64_t Write(NativeHandle file, const char* data, std::size_t count) override {
    return native_.Write(file, data, count);
  }
  bool Close(NativeHandle file) override { return native_.Close(file); }
  NativeHandle CreateStaged(const std::string& path, std::string& staging,
                            SystemError& error) override {
    return native_.CreateStaged(path, staging, error);
  }
  bool Park(NativeHandle file, const std::string& path, std::string& staging,
            SystemError& error) override {
    return native_.Park(file, path, staging, error);
  }
  NativeHandle ReopenStaged(const std::string& staging, const FileIdentity& parked,
                            SystemError& error) override {
    return native_.ReopenStaged(staging, parked, error);
  }
  bool PutInPlace(NativeHandle file, std::string& staging, const std::string& path,
                  SystemError& error) override {
    return native_.PutInPlace(file, staging, path, error);
  }
  void Discard(NativeHandle file, const std::string& staging) override {
    native_.Discard(file, staging);
  }
  bool SyncData(NativeHandle file, SystemError& error) override {
    return native_.SyncData(file, error);
  }
  void Reserve(NativeHandle file, std::int64_t bytes) override { native_.Reserve(file, bytes); }
  void ReleaseReserve(NativeHandle file) override { native_.ReleaseReserve(file); }
  bool Identify(NativeHandle file, FileIdentity& identity, SystemError& error) override {
    return native_.Identify(file, identity, error);
  }
  bool IdentifyPath(const std::string& path, FileIdentity& identity) override {
    return native_.IdentifyPath(path, identity);
  }
  bool IdentifyFolder(const std::string& folder, FileIdentity& identity) override {
    return native_.IdentifyFolder(folder, identity);
  }
  bool FoldsCase(const std::string& folder) override { return native_.FoldsCase(folder); }
  std::size_t RemoveAbandonedStaging(const std::string& folder) override {
    return native_.RemoveAbandonedStaging(folder);
  }

 protected:
  FileSystem& native_ = NativeFileSystem();
};

}  // namespace kalvoran::testing
