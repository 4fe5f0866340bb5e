#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kalvoran {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle INVALID_NATIVE_HANDLE = -1;

// The system's own description of a failed call, UTF-8.
struct SystemError {
  std::string message;
  // The name is a pipe, a device, a socket or the like: no price file.
  bool notRegularFile = false;
};

// What the system knows a file by, whichever name reached it: device and
// inode on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class WriteMode {
  Replace,  // create or empty the file
  Append,   // keep what the file holds and write after it
};

// The file operations of the conversion, one call each to the system.
// Everything is opened without sharing: opening fails while another program
// holds the file, and no other program can open it meanwhile. Only regular
// files are opened, and never in a way that can wait for another program.
// Tests replace this to make single calls fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool IsDirectory(const std::string& path) = 0;
  virtual NativeHandle OpenForReading(const std::string& path, SystemError& error) = 0;
  // Never empties a file that another program holds: the lock comes first.
  // Refuses a symbolic link at the name and a file with several names, so
  // that a planted link cannot redirect the writing out of its folder, and
  // replacing the name meanwhile does not get past that either: on POSIX a
  // new file is renamed over an existing one instead of emptying it, on
  // Windows our unshared handle keeps the name from being replaced after
  // the checks. Append opens an existing file only.
  virtual NativeHandle OpenForWriting(const std::string& path, WriteMode mode,
                                      SystemError& error) = 0;
  virtual bool Size(NativeHandle file, std::int64_t& size, SystemError& error) = 0;
  // Bytes read, 0 at the end of the file, -1 on failure.
  virtual std::int64_t Read(NativeHandle file, char* buffer, std::size_t count) = 0;
  // Bytes stored (possibly fewer than count), -1 on failure.
  virtual std::int64_t Write(NativeHandle file, const char* data, std::size_t count) = 0;
  virtual bool Close(NativeHandle file) = 0;
  // A hint that a file written from its start will get about that many
  // bytes, so that the system can allocate their room at once rather than
  // block by block as the writes come. The file's size stays what is
  // written; a system that cannot do it ignores it.
  virtual void Reserve(NativeHandle /*file*/, std::int64_t /*bytes*/) {}
  // Gives back what Reserve allocated beyond the file's end; content and
  // size stay.
  virtual void ReleaseReserve(NativeHandle /*file*/) {}
  virtual bool Identify(NativeHandle file, FileIdentity& identity, SystemError& error) = 0;
  // The file a name leads to now, without opening it for reading or writing
  // (so also while we hold it); false when there is none or the system
  // cannot tell. A link at the name itself is not followed.
  virtual bool IdentifyPath(const std::string& path, FileIdentity& identity) = 0;
};

// The running system's implementation.
FileSystem& NativeFileSystem();

}  // namespace kalvoran
