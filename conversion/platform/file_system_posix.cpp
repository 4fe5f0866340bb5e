#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>

#include "file_system.h"
#include "system_error_text.h"

namespace kalvoran {
namespace {

SystemError ErrorFromErrno(int code) { return SystemError{SystemErrorText(code)}; }

SystemError Refusal(std::string_view reason, bool notRegularFile) {
  return SystemError{std::string(reason), notRegularFile};
}

// The text for a failed open, told apart as far as the name shows: a missing
// folder is another failure than a missing file, and a pipe without reader
// or a link at the name needs its own words.
SystemError OpenFailure(const std::string& path, int code, bool linkRefused) {
  struct stat info {};
  if (code == ENOENT) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return ErrorFromErrno(ENOTDIR);
    }
  } else if ((code == ELOOP || code == ENXIO) && ::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode) && linkRefused) return Refusal(SYMBOLIC_LINK_TEXT, false);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return Refusal(NOT_A_REGULAR_FILE_TEXT, true);
    }
  }
  return ErrorFromErrno(code);
}

// flock is the lock that cooperating programs on Linux take, fcntl the one
// that office suites and POSIX programs take; an open-file-description lock
// of the fcntl kind belongs to our descriptor alone, as flock does. Either
// held elsewhere makes our open fail as a file in use does on Windows.
bool Lock(int fd, short fcntlLockType, SystemError& error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = ErrorFromErrno(errno);
    return false;
  }
#ifdef F_OFD_SETLK
  struct flock range {};
  range.l_type = fcntlLockType;
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    error = ErrorFromErrno(errno == EACCES ? EWOULDBLOCK : errno);
    return false;
  }
#else
  (void)fcntlLockType;
#endif
  return true;
}

// The name may have been replaced between the open and the fstat: a hard
// link opened and then renamed over leaves the other file with one link. So
// the name must still lead to the opened file, and that file must have no
// other name, at the moment of the check; the file is emptied only after it.
bool IsOnlyNameOf(const std::string& path, const struct stat& opened, SystemError& error) {
  struct stat named {};
  if (::fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    error = Refusal(NAME_REPLACED_TEXT, false);
  } else if (S_ISLNK(named.st_mode)) {
    error = Refusal(SYMBOLIC_LINK_TEXT, false);
  } else if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    error = Refusal(NAME_REPLACED_TEXT, false);
  } else if (named.st_nlink != 1) {
    error = Refusal(SEVERAL_HARD_LINKS_TEXT, false);
  } else {
    return true;
  }
  return false;
}

// Opened without waiting: a FIFO without a writer blocks open, a terminal or
// an idle pipe the first read, and a FIFO without a reader kills the writer.
// Only a regular file gets past the check, and only then is it locked.
NativeHandle OpenRegularFile(const std::string& path, int flags, bool forWriting,
                             SystemError& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = OpenFailure(path, errno, (flags & O_NOFOLLOW) != 0);
    return INVALID_NATIVE_HANDLE;
  }
  struct stat info {};
  bool usable = false;
  if (::fstat(fd, &info) != 0) {
    error = ErrorFromErrno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = Refusal(NOT_A_REGULAR_FILE_TEXT, true);
  } else if (forWriting && info.st_nlink > 1) {
    error = Refusal(SEVERAL_HARD_LINKS_TEXT, false);
  } else if (!forWriting || IsOnlyNameOf(path, info, error)) {
    usable = Lock(fd, forWriting ? F_WRLCK : F_RDLCK, error);
  }
  if (!usable) {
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
    return OpenRegularFile(path, O_RDONLY, false, error);
  }

  // A symbolic link in the folder part is followed: the user chose that
  // folder. One at the name itself is not.
  NativeHandle OpenForWriting(const std::string& path, WriteMode mode,
                              SystemError& error) override {
    const NativeHandle fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_NOFOLLOW, true, error);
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
