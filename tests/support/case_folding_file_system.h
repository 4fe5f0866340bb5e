#pragma once

#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "forwarding_file_system.h"
#include "platform/path_rules.h"

namespace kalvoran::testing {

// A file system that takes names differing only in the case of their
// letters for one name, as FAT and exFAT do: every file name reaches the
// disk in small letters. Like a FUSE file system, it gives each spelling
// an inode number of its own, so that only the names can tell two
// spellings of one file.
class CaseFoldingFileSystem final : public ForwardingFileSystem {
 public:
  // The name as stored: its last part in small letters.
  static std::string Stored(const std::string& path) {
    std::string stored = path;
    const std::size_t name = stored.size() - FileNamePart(stored, NATIVE_PATH_STYLE).size();
    for (std::size_t i = name; i < stored.size(); ++i) {
      stored[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(stored[i])));
    }
    return stored;
  }

  SystemResult<NativeHandle> OpenForReading(const std::string& path) override {
    return native_.OpenForReading(Stored(path));
  }
  bool IsDirectory(const std::string& path) override { return native_.IsDirectory(Stored(path)); }
  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    return native_.CreateStaged(Stored(path));
  }
  SystemResult<void> Park(NativeHandle file, const std::string& path,
                          std::string& staging) override {
    return native_.Park(file, Stored(path), staging);
  }
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override {
    return native_.PutInPlace(file, staging, Stored(path));
  }
  std::optional<FileIdentity> IdentifyPath(const std::string& path) override {
    std::optional<FileIdentity> identity = native_.IdentifyPath(Stored(path));
    if (identity) {
      identity->index ^=
          std::hash<std::string>()(std::string(FileNamePart(path, NATIVE_PATH_STYLE)));
    }
    return identity;
  }
  bool FoldsCase(const std::string&) override { return true; }
};

}  // namespace kalvoran::testing
