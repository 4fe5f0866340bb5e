#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <string>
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

// Opened without waiting: a FIFO without a writer blocks open, a terminal or
// an idle pipe the first read, and a FIFO without a reader kills the writer.
// Only a regular file gets past the check, and only then is it locked.
NativeHandle OpenRegularFile(const std::string& path, int flags, bool forWriting,
                             SystemError& error, struct stat* opened = nullptr) {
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
  } else {
    usable = Lock(fd, forWriting ? F_WRLCK : F_RDLCK, error);
  }
  if (!usable) {
    ::close(fd);
    return INVALID_NATIVE_HANDLE;
  }
  if (opened != nullptr) *opened = info;
  return fd;
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Fails with EEXIST when anything is at the name, a link included.
int CreateNewFile(const std::string& path) {
  int fd;
  do {
    fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

NativeHandle LockedOrClosed(int fd, SystemError& error) {
  if (Lock(fd, F_WRLCK, error)) return fd;
  ::close(fd);
  return INVALID_NATIVE_HANDLE;
}

// A new file under a name of its own in the target's folder, with the
// permissions of the file it replaces, renamed over the target at once,
// before anything is written into it.
NativeHandle ReplaceByNewFile(const std::string& path, mode_t permissions, SystemError& error) {
  static std::atomic<unsigned> made{0};
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = folder + ".kalvoran-" + std::to_string(::getpid()) + "-" +
                std::to_string(made.fetch_add(1)) + ".tmp";
    fd = CreateNewFile(temporary);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = ErrorFromErrno(errno);
    return INVALID_NATIVE_HANDLE;
  }
  if (::fchmod(fd, permissions) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = ErrorFromErrno(errno);
    ::unlink(temporary.c_str());
    ::close(fd);
    return INVALID_NATIVE_HANDLE;
  }
  return LockedOrClosed(fd, error);
}

// The target is always a file this run created. Checking a name and then
// emptying what it led to can be raced: another program may rename a hard
// link to a file elsewhere over the name in between, and a stat of the name
// may even report the link count of a moment later. A file that is there
// already is examined as before (refused when it is a link, has several
// names, is no regular file or is held by another program), then replaced
// by renaming a new file over its name; it is never emptied or written.
NativeHandle CreateTarget(const std::string& path, SystemError& error) {
  const int fd = CreateNewFile(path);
  if (fd >= 0) return LockedOrClosed(fd, error);
  if (errno != EEXIST) {
    error = OpenFailure(path, errno, true);
    return INVALID_NATIVE_HANDLE;
  }
  struct stat replaced {};
  const NativeHandle existing =
      OpenRegularFile(path, O_WRONLY | O_NOFOLLOW, true, error, &replaced);
  if (existing == INVALID_NATIVE_HANDLE) return existing;
  const NativeHandle created =
      ReplaceByNewFile(path, replaced.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO), error);
  ::close(static_cast<int>(existing));
  return created;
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
    if (mode == WriteMode::Replace) return CreateTarget(path, error);
    const NativeHandle fd = OpenRegularFile(path, O_WRONLY | O_NOFOLLOW, true, error);
    if (fd != INVALID_NATIVE_HANDLE && ::lseek(static_cast<int>(fd), 0, SEEK_END) < 0) {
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

  // Room allocated beyond the end stays the file's until it is truncated,
  // also to the size it has.
  void Reserve(NativeHandle file, std::int64_t bytes) override {
#ifdef FALLOC_FL_KEEP_SIZE
    if (bytes > 0) ::fallocate(static_cast<int>(file), FALLOC_FL_KEEP_SIZE, 0, bytes);
#else
    (void)file;
    (void)bytes;
#endif
  }

  void ReleaseReserve(NativeHandle file) override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) == 0) {
      ::ftruncate(static_cast<int>(file), info.st_size);
    }
  }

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
