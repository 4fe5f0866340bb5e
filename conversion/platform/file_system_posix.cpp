#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "file_system.h"

namespace kalvoran {
namespace {

SystemError ErrorFromErrno(int code) { return SystemError{code, std::strerror(code)}; }

// flock is the lock that cooperating programs on Linux take; a held lock
// makes our open fail as a file in use does on Windows.
NativeHandle OpenLocked(const std::string& path, int flags, SystemError& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return INVALID_NATIVE_HANDLE;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = ErrorFromErrno(errno);
    ::close(fd);
    return INVALID_NATIVE_HANDLE;
  }
  return fd;
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// A file that is empty already is left alone: truncating it anyway makes
// ext4 write the whole new content to disk at close.
bool EmptyFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return info.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  NativeHandle OpenForReading(const std::string& path, SystemError& error) override {
    return OpenLocked(path, O_RDONLY, error);
  }

  NativeHandle OpenForWriting(const std::string& path, WriteMode mode,
                              SystemError& error) override {
    const NativeHandle fd = OpenLocked(path, O_WRONLY | O_CREAT, error);
    if (fd == INVALID_NATIVE_HANDLE) return fd;
    const bool positioned = mode == WriteMode::Replace
                                ? EmptyFile(static_cast<int>(fd))
                                : ::lseek(static_cast<int>(fd), 0, SEEK_END) >= 0;
    if (!positioned) {
      error = ErrorFromErrno(errno);
      ::close(static_cast<int>(fd));
      return INVALID_NATIVE_HANDLE;
    }
    return fd;
  }

  bool Size(NativeHandle file, std::int64_t& size, SystemError& error) override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) {
      error = ErrorFromErrno(errno);
      return false;
    }
    size = info.st_size;
    return true;
  }

  std::int64_t Read(NativeHandle file, char* buffer, std::size_t count) override {
    ssize_t got;
    do {
      got = ::read(static_cast<int>(file), buffer, Clamp(count));
    } while (got < 0 && errno == EINTR);
    return got;
  }

  std::int64_t Write(NativeHandle file, const char* data, std::size_t count) override {
    ssize_t put;
    do {
      put = ::write(static_cast<int>(file), data, Clamp(count));
    } while (put < 0 && errno == EINTR);
    return put;
  }

  bool Close(NativeHandle file) override { return ::close(static_cast<int>(file)) == 0; }

  bool Identify(NativeHandle file, FileIdentity& identity, SystemError& error) override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) {
      error = ErrorFromErrno(errno);
      return false;
    }
    identity = IdentityOf(info);
    return true;
  }

  bool IdentifyPath(const std::string& path, FileIdentity& identity) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    identity = IdentityOf(info);
    return true;
  }

 private:
  static std::size_t Clamp(std::size_t count) {
    constexpr std::size_t kMaxPerCall = std::numeric_limits<int>::max();
    return count < kMaxPerCall ? count : kMaxPerCall;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace kalvoran
