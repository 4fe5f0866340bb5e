#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "file_system.h"
#include "folder_creation.h"
#include "system_error_text.h"

namespace kalvoran {
namespace {

SystemError ErrorFromErrno(int code) { return SystemErrorOf(code); }

// A name the run will not open or replace, for a reason of its own.
SystemError Refusal(std::string_view reason) { return SystemError{std::string(reason)}; }

// A pipe, a device, a socket or the like, which is no price file.
SystemError NotRegularFile() { return SystemError{std::string(NOT_A_REGULAR_FILE_TEXT), true}; }

// Whether an open followed a link at the name or refused it.
enum class Links { Followed, Refused };

// The text for a failed open, told apart as far as the name shows: a missing
// folder is another failure than a missing file, and a pipe without reader
// or a link at the name needs its own words.
SystemError OpenFailure(const std::string& path, int code, Links links) {
  struct stat info {};
  if (code == ENOENT) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return ErrorFromErrno(ENOTDIR);
    }
  } else if ((code == ELOOP || code == ENXIO) && ::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode) && links == Links::Refused) return Refusal(SYMBOLIC_LINK_TEXT);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return NotRegularFile();
    }
  }
  return ErrorFromErrno(code);
}

// flock is the lock that cooperating programs on Linux take, fcntl the one
// that office suites and POSIX programs take; an open-file-description lock
// of the fcntl kind belongs to our descriptor alone, as flock does. Either
// held elsewhere makes our open fail as a file in use does on Windows.
SystemResult<void> Lock(int fd, short fcntlLockType) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return ErrorFromErrno(errno);
#ifdef F_OFD_SETLK
  struct flock range {};
  range.l_type = fcntlLockType;
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    return ErrorFromErrno(errno == EACCES ? EWOULDBLOCK : errno);
  }
#else
  (void)fcntlLockType;
#endif
  return {};
}

// Opened without waiting: a FIFO without a writer blocks open, a terminal or
// an idle pipe the first read, and a FIFO without a reader kills the writer.
// Only a regular file gets past the check, and only then is it locked.
// `opened` gets what the look at the opened file found.
enum class Access { Read, Write };

SystemResult<NativeHandle> OpenRegularFile(const std::string& path, int flags, Access access,
                                           struct stat* opened = nullptr) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return OpenFailure(path, errno, (flags & O_NOFOLLOW) != 0 ? Links::Refused : Links::Followed);
  }
  struct stat info {};
  SystemResult<void> usable;
  if (::fstat(fd, &info) != 0) {
    usable = ErrorFromErrno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    usable = NotRegularFile();
  } else if (access == Access::Write && info.st_nlink > 1) {
    usable = Refusal(SEVERAL_HARD_LINKS_TEXT);
  } else {
    usable = Lock(fd, access == Access::Write ? F_WRLCK : F_RDLCK);
  }
  if (!usable) {
    ::close(fd);
    return usable.Error();
  }
  if (opened != nullptr) *opened = info;
  return NativeHandle{fd};
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

FileStamp StampOf(const struct stat& info) {
  return FileStamp{info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                     info.st_mtim.tv_nsec};
}

// The folder part with its slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Hidden, and unique to this process and call: no other program's file
// can be at such a name by chance, and O_EXCL refuses one planted there.
// The process id is asked once: the program never forks, and a name taken
// all the same is refused and another one tried.
std::string HiddenName(const std::string& folder) {
  static const std::string process = std::to_string(::getpid());
  static std::atomic<unsigned> made{0};
  return folder + ".kalvoran-" + process + "-" + std::to_string(made.fetch_add(1)) + ".tmp";
}

// A name for a file that has none yet. /proc lets any user link it; where
// /proc is missing, AT_EMPTY_PATH still works for root.
int LinkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
#ifdef AT_EMPTY_PATH
  if (errno == ENOENT) return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
  return -1;
}

// The hidden name given.
SystemResult<std::string> NameHidden(int fd, const std::string& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = HiddenName(folder);
    if (LinkUnnamed(fd, name) == 0) return name;
    if (errno != EEXIST) break;
  }
  return ErrorFromErrno(errno);
}

// A staged file that is to replace one gets only its owner's rights until
// it takes the old file's at the rename: nobody may read it meanwhile whom
// the old file keeps out. A new name gets the usual rights from the start.
constexpr mode_t REPLACING_MODE = 0600;
constexpr mode_t NEW_NAME_MODE = 0666;

// Fails with EEXIST when anything is at the name, a link included.
int CreateNewFile(const std::string& path, mode_t mode) {
  int fd;
  do {
    fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Where the file system has no unnamed files (or the kernel is too old),
// the staged file gets a hidden name from the start.
// The name with its ASCII letters in the other case, from `from` on.
std::string InOtherLetters(std::string name, std::size_t from) {
  for (std::size_t i = from; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'a' && c <= 'z')
      name[i] = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      name[i] = static_cast<char>(c + 32);
  }
  return name;
}

// Whether the folder's file system folds case, told by a name it holds,
// looked up in other letters that no entry has: no file of our own is made,
// so a run killed meanwhile leaves nothing. Nothing to tell when no entry
// has a letter.
std::optional<bool> FoldsCaseByEntries(const std::string& prefix) {
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) return std::nullopt;
  std::unordered_set<std::string> names;
  while (const dirent* entry = ::readdir(dir)) names.insert(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string other = InOtherLetters(name, 0);
    if (other == name || names.contains(other)) continue;
    struct stat info {};
    return ::lstat((prefix + other).c_str(), &info) == 0;
  }
  return std::nullopt;
}

int CreateHidden(const std::string& folder, std::string& staging, mode_t mode) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    staging = HiddenName(folder);
    fd = CreateNewFile(staging, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) staging.clear();
  return fd;
}

int CreateUnnamed(const std::string& folder, mode_t mode) {
#ifdef O_TMPFILE
  const std::string where = folder.empty() ? "." : folder;
  int fd;
  do {
    fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
#else
  (void)folder;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

bool NoUnnamedFiles(int code) {
  return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOSYS;
}

// A folder that takes no new file is named in the message, since the
// target's own name is not to blame.
SystemError CreationFailure(const std::string& path, int code) {
  if (code != EACCES && code != EPERM && code != EROFS)
    return OpenFailure(path, code, Links::Refused);
  const std::string folder = FolderOf(path);
  SystemError error = SystemErrorOf(code);
  error.message = "Im Ordner \"" + (folder.empty() ? std::string(".") : folder) +
                  "\" lassen sich keine Dateien anlegen: " + error.message;
  return error;
}

// Whether another program holds a lock of either kind on the file, asked
// without taking one: a write lock could not be set while any is held. The
// reason to tell when one does; nothing when none does.
std::optional<SystemError> HeldByAnother(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return ErrorFromErrno(errno);
#ifdef F_OFD_GETLK
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK) {
    return ErrorFromErrno(EWOULDBLOCK);
  }
#endif
  return std::nullopt;
}

// What was found at a target's name.
struct ExaminedTarget {
  bool present = false;
  int held = -1;  // the file there, when asked to hold it
  struct stat info {};
};

// What is at a target's name may be replaced only when it is a plain file
// with one name that we may write and no other program holds. It is opened
// for reading only, so that a folder watcher sees no write to it, and kept
// open (locked against cooperating programs) in `held` when `hold` asks
// for it; absent counts as fine.
SystemResult<ExaminedTarget> ExamineTarget(const std::string& path, bool hold = false) {
  ExaminedTarget examined;
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 && errno == ENOENT) return examined;
  examined.present = true;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenFailure(path, errno, Links::Refused);
  struct stat& opened = examined.info;
  std::optional<SystemError> refused;
  if (::fstat(fd, &opened) != 0) {
    refused = ErrorFromErrno(errno);
  } else if (S_ISDIR(opened.st_mode)) {
    refused = ErrorFromErrno(EISDIR);
  } else if (!S_ISREG(opened.st_mode)) {
    refused = NotRegularFile();
  } else if (opened.st_nlink > 1) {
    refused = Refusal(SEVERAL_HARD_LINKS_TEXT);
  } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    refused = ErrorFromErrno(errno);
  } else {
    refused = HeldByAnother(fd);
  }
  if (refused || !hold) {
    ::close(fd);
    if (refused) return *std::move(refused);
    return examined;
  }
  examined.held = fd;
  return examined;
}

#ifdef __linux__
bool IsAcl(const char* name) { return std::strncmp(name, "system.posix_acl_", 17) == 0; }

// Every extended attribute that can be copied; the ACL is one of them. One
// that cannot be set (a security label, trusted.* for a user) is left out;
// an ACL that cannot be read or set fails the copy, since the new file would
// be open to others in other ways than the old one.
int CopyExtendedAttributes(int from, int to) {
  const ssize_t length = ::flistxattr(from, nullptr, 0);
  if (length <= 0) return 0;
  std::string names(static_cast<std::size_t>(length), '\0');
  const ssize_t got = ::flistxattr(from, names.data(), names.size());
  if (got <= 0) return 0;
  names.resize(static_cast<std::size_t>(got));
  std::string value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    bool copied = false;
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      copied = ::fgetxattr(from, name, value.data(), value.size()) == size &&
               ::fsetxattr(to, name, value.data(), value.size(), 0) == 0;
    }
    if (!copied && IsAcl(name)) return errno != 0 ? errno : EIO;
  }
  return 0;
}
#else
int CopyExtendedAttributes(int, int) { return 0; }
#endif

// The rights a file made now gets where it has no older file to take them
// from: 0666 without the process's umask, read once. Only the rare file
// whose old namesake vanished during the run asks.
mode_t NewNameMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return NEW_NAME_MODE & ~mask;
  }();
  return mode;
}

// What the replaced file had: attributes first, while the new file is still
// ours to write; then owner and group (only root may give a file away; a
// user may still set a group of theirs), which clears set-id bits; then
// the permission bits, set-id bits included. A step that fails where it
// should not (the ACL, the mode, the owner for root, any step for another
// reason than a missing right) gives its errno: the new file would be open
// to others in other ways than the old one.
int CarryOver(int from, const struct stat& old, int to) {
  if (const int failed = CopyExtendedAttributes(from, to); failed != 0) return failed;
  if (::fchown(to, old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM || ::geteuid() == 0) return errno;
    if (::fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return errno;
  }
  if (::fchmod(to, old.st_mode & 07777) != 0) return errno;
  return 0;
}

// The rights of the file at the target's name (old, or -1 where there is
// none), or those of a new name for a file made to replace one that has
// gone meanwhile.
SystemResult<void> TakeRights(int old, const struct stat& replaced, int fd, bool madeForNewName) {
  int failed = 0;
  if (old >= 0) {
    failed = CarryOver(old, replaced, fd);
  } else if (!madeForNewName) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
      failed = errno;
    } else if ((made.st_mode & 0777) == REPLACING_MODE && ::fchmod(fd, NewNameMode()) != 0) {
      failed = errno;
    }
  }
  if (failed == 0) return {};
  SystemError error = ErrorFromErrno(failed);
  error.message.insert(0, RIGHTS_NOT_CARRIED_TEXT);
  return error;
}

// A FUSE file system hides a file that is open while another is renamed
// over it, and deletes it when that rename fails: the old target must be
// closed before, and so gives up its lock a few calls early.
bool OnFuse(int fd) {
#ifdef __linux__
  constexpr long FUSE_MAGIC = 0x65735546;
  struct statfs info {};
  return ::fstatfs(fd, &info) == 0 && static_cast<long>(info.f_type) == FUSE_MAGIC;
#else
  (void)fd;
  return false;
#endif
}

class PosixFileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  SystemResult<NativeHandle> OpenForReading(const std::string& path) override {
    return OpenRegularFile(path, O_RDONLY, Access::Read);
  }

  // The look at the opened file that checks its type gives the stamp too.
  SystemResult<StampedFile> OpenStamped(const std::string& path) override {
    struct stat opened {};
    const SystemResult<NativeHandle> fd = OpenRegularFile(path, O_RDONLY, Access::Read, &opened);
    if (!fd) return fd.Error();
    return StampedFile{*fd, StampOf(opened)};
  }

  // A symbolic link in the folder part is followed: the user chose that
  // folder. One at the name itself is not.
  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    const SystemResult<ExaminedTarget> examined = ExamineTarget(path);
    if (!examined) return examined.Error();
    const bool replacing = examined->present;
    const std::string folder = FolderOf(path);
    const mode_t mode = replacing ? REPLACING_MODE : NEW_NAME_MODE;
    StagedFile staged;
    int fd = CreateUnnamed(folder, mode);
    if (fd < 0 && NoUnnamedFiles(errno)) fd = CreateHidden(folder, staged.staging, mode);
    if (fd < 0) return CreationFailure(path, errno);
    if (!replacing) MarkMadeForNewName(fd);
    staged.file = fd;
    return staged;
  }

  SystemResult<void> Park(NativeHandle file, const std::string& path,
                          std::string& staging) override {
    const int fd = static_cast<int>(file);
    if (staging.empty()) {
      SystemResult<std::string> named = NameHidden(fd, FolderOf(path));
      if (!named) return named.Error();
      staging = std::move(*named);
    }
    ForgetMadeForNewName(fd);
    if (::close(fd) != 0) return ErrorFromErrno(errno);
    return {};
  }

  SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                          const FileIdentity& parked) override {
    struct stat opened {};
    const SystemResult<NativeHandle> fd =
        OpenRegularFile(staging, O_WRONLY | O_NOFOLLOW, Access::Write, &opened);
    if (!fd) return fd;
    SystemError error;
    if (IdentityOf(opened) != parked) {
      error = Refusal(NAME_REPLACED_TEXT);
      error.replaced = true;
    } else if (::lseek(static_cast<int>(*fd), 0, SEEK_END) < 0) {
      error = ErrorFromErrno(errno);
    } else {
      return fd;
    }
    ::close(static_cast<int>(*fd));
    return error;
  }

  // The new file is closed under its hidden name before the rename, so a
  // folder watcher sees the target's name appear once, whole. The replaced
  // file stays locked until it is gone from the name.
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override {
    const int fd = static_cast<int>(file);
    const bool madeForNewName = ForgetMadeForNewName(fd);  // closed on every way out
    // Everything that can wait comes before the file gets a name: a process
    // killed between that and the rename leaves the hidden name behind.
    int old = -1;
    SystemResult<void> placed;
    if (SystemResult<ExaminedTarget> examined = ExamineTarget(path, true); !examined) {
      placed = examined.Error();
    } else {
      old = examined->held;
      placed = TakeRights(old, examined->info, fd, madeForNewName);
    }
    if (old >= 0 && OnFuse(old)) {
      ::close(old);
      old = -1;
    }
    // A new name is given to the unnamed file itself: it appears whole, in
    // one step, and needs no rename. A name taken meanwhile is replaced
    // through a hidden name, as any target.
    if (placed && staging.empty() && old < 0 && LinkUnnamed(fd, path) == 0) {
      if (::close(fd) == 0) return {};
      const SystemError error = ErrorFromErrno(errno);
      ::unlink(path.c_str());
      return error;
    }
    if (placed && staging.empty()) {
      SystemResult<std::string> named = NameHidden(fd, FolderOf(path));
      if (named) {
        staging = std::move(*named);
      } else {
        placed = named.Error();
      }
    }
    if (::close(fd) != 0 && placed) placed = ErrorFromErrno(errno);
    if (placed && ::rename(staging.c_str(), path.c_str()) != 0) {
      placed = OpenFailure(path, errno, Links::Refused);
    }
    if (old >= 0) ::close(old);
    if (placed) staging.clear();
    return placed;
  }

  void Discard(NativeHandle file, const std::string& staging) override {
    if (file != INVALID_NATIVE_HANDLE) {
      ForgetMadeForNewName(static_cast<int>(file));
      ::close(static_cast<int>(file));
    }
    if (!staging.empty()) ::unlink(staging.c_str());
  }

  SystemResult<FileStamp> Stamp(NativeHandle file) override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) return ErrorFromErrno(errno);
    return StampOf(info);
  }

  SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) override {
    ssize_t got;
    do {
      got = ::read(static_cast<int>(file), buffer, Clamp(count));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return ErrorFromErrno(errno);
    return static_cast<std::size_t>(got);
  }

  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    ssize_t put;
    do {
      put = ::write(static_cast<int>(file), data, Clamp(count));
    } while (put < 0 && errno == EINTR);
    if (put < 0) return ErrorFromErrno(errno);
    return static_cast<std::size_t>(put);
  }

  SystemResult<void> Close(NativeHandle file) override {
    if (::close(static_cast<int>(file)) != 0) return ErrorFromErrno(errno);
    return {};
  }

  // The data and the size, which a read of the file needs, not its times.
  SystemResult<void> SyncData(NativeHandle file) override {
    int result;
    do {
      result = ::fdatasync(static_cast<int>(file));
    } while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EINVAL || errno == EROFS) return {};  // nothing to store
    return ErrorFromErrno(errno);
  }

  // Room allocated beyond the end stays the file's until it is truncated,
  // also to the size it has. A disk without that much room may still have
  // allocated part of it: that is given back, so that the file gets what
  // the disk has left as its writes come, as it would without the hint.
  void Reserve(NativeHandle file, std::int64_t bytes) override {
#ifdef FALLOC_FL_KEEP_SIZE
    if (bytes > 0 && ::fallocate(static_cast<int>(file), FALLOC_FL_KEEP_SIZE, 0, bytes) != 0) {
      ReleaseReserve(file);
    }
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

  SystemResult<FileIdentity> Identify(NativeHandle file) override {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) return ErrorFromErrno(errno);
    return IdentityOf(info);
  }

  std::optional<FileIdentity> IdentifyPath(const std::string& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
  }

  std::optional<FileIdentity> IdentifyFolder(const std::string& folder) override {
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return std::nullopt;
    }
    return IdentityOf(info);
  }

  // A process that runs, also one of another user (EPERM), keeps its files.
  // Only a regular file that nobody holds locked goes, so that a program
  // that took it over is left alone.
  std::size_t RemoveAbandonedStaging(const std::string& folder) override {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    const int at = ::dirfd(dir);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::optional<std::uint64_t> process = StagingOwner(entry->d_name);
      if (!process || *process == static_cast<std::uint64_t>(::getpid()) ||
          *process > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        continue;
      }
      if (::kill(static_cast<pid_t>(*process), 0) == 0 || errno != ESRCH) continue;
      const int fd =
          ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat info {};
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !HeldByAnother(fd) &&
          ::unlinkat(at, entry->d_name, 0) == 0) {
        ++removed;
      }
      ::close(fd);
    }
    ::closedir(dir);
    return removed;
  }

  // A file of ours under a hidden name in small letters: the same name in
  // capitals finds it only where the file system folds case. Inode numbers
  // cannot tell, since a FUSE file system may give each spelling its own.
  bool FoldsCase(const std::string& folder) override {
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (const std::optional<bool> told = FoldsCaseByEntries(prefix)) return *told;
    std::string probe;
    const int fd = CreateHidden(prefix, probe, 0600);
    if (fd < 0) return false;
    ::close(fd);
    struct stat info {};
    const bool folds = ::lstat(InOtherLetters(probe, prefix.size()).c_str(), &info) == 0;
    ::unlink(probe.c_str());
    return folds;
  }

 private:
  // The staged files made with the usual rights, since nothing was at their
  // name: they need no look at their rights when placed, which a drop of
  // many small files would pay for each. Forgotten when closed; a parked
  // file opened again is looked at.
  void MarkMadeForNewName(int fd) {
    const std::lock_guard lock(madeForNewNameMutex_);
    madeForNewName_.insert(fd);
  }
  // Whether it was so marked.
  bool ForgetMadeForNewName(int fd) {
    const std::lock_guard lock(madeForNewNameMutex_);
    return madeForNewName_.erase(fd) > 0;
  }

  std::mutex madeForNewNameMutex_;
  std::unordered_set<int> madeForNewName_;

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

namespace kalvoran {

SystemResult<bool> CreateFolders(const std::string& folder) {
  bool created = false;
  struct stat info {};
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    if (!level.empty() && ::mkdir(level.c_str(), 0777) == 0) {
      created = true;
    } else if (!level.empty() && errno != EEXIST) {
      return ErrorFromErrno(errno);
    } else if (!level.empty() && (::stat(level.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      return ErrorFromErrno(ENOTDIR);
    }
    if (end == std::string::npos) return created;
  }
}

}  // namespace kalvoran
