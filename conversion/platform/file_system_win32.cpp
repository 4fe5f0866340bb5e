#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <limits>
#include <string>
#include <string_view>

#include "file_system.h"
#include "folder_creation.h"
#include "long_paths.h"
#include "path_rules.h"
#include "system_error_text.h"
#include "wide_text_win32.h"

namespace kalvoran {
namespace {

// The path as the system's calls take it: in the extended-length form when
// its full form is too long for the plain one, else as given.
std::wstring SystemPath(const std::string& utf8) {
  std::wstring wide = WideFromUtf8(utf8);
  // The size asked for counts the terminating zero.
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size <= LONGEST_PLAIN_PATH + 1) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  return ExtendedLengthPath(full);
}

SystemError LastError() { return LastSystemError(); }

SystemError Refusal(std::string_view reason, bool notRegularFile) {
  return SystemError{std::string(reason), notRegularFile};
}

HANDLE AsHandle(NativeHandle file) { return reinterpret_cast<HANDLE>(file); }

DWORD Clamp(std::size_t count) {
  constexpr std::size_t kMaxPerCall = std::numeric_limits<DWORD>::max() / 2;
  return static_cast<DWORD>(count < kMaxPerCall ? count : kMaxPerCall);
}

bool IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return false;
  identity = FileIdentity{info.dwVolumeSerialNumber,
                          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

// Share mode 0 is "without sharing": the open fails while another program
// holds the file, and nobody else can open it while we do.
HANDLE OpenUnshared(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags,
                    SystemError& error) {
  const HANDLE file = ::CreateFileW(path.c_str(), access, 0, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) error = LastError();
  return file;
}

// Pipes, consoles and devices (CON, NUL, COM1, even as "CON.csv") answer
// open like files but block or never end on reading.
bool IsDiskFile(HANDLE file, SystemError& error) {
  if (::GetFileType(file) == FILE_TYPE_DISK) return true;
  error = Refusal(NOT_A_REGULAR_FILE_TEXT, true);
  return false;
}

bool IsLink(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

constexpr DWORD kTargetAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;

// False, with the reason, when the opened name must not be written.
bool IsWritableTarget(HANDLE file, BY_HANDLE_FILE_INFORMATION& info, SystemError& error) {
  if (!IsDiskFile(file, error)) return false;
  if (!::GetFileInformationByHandle(file, &info)) {
    error = LastError();
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(file)) {
    error = Refusal(SYMBOLIC_LINK_TEXT, false);
    return false;
  }
  if (info.nNumberOfLinks > 1) {
    error = Refusal(SEVERAL_HARD_LINKS_TEXT, false);
    return false;
  }
  return true;
}

// Our unshared handle keeps others from renaming over the name or deleting
// the file's other names, but the name may have changed between the open and
// the first check. So once the handle has passed, the name itself (a link at
// it not followed) must still lead to that file, and the file must have
// exactly one name.
bool IsOnlyNameOf(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& opened,
                  SystemError& error) {
  const HANDLE name = ::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION named{};
  const bool known = name != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(name, &named);
  if (name != INVALID_HANDLE_VALUE) ::CloseHandle(name);
  if (!known || !SameFile(opened, named)) {
    error = Refusal(NAME_REPLACED_TEXT, false);
  } else if (named.nNumberOfLinks != 1) {
    error = Refusal(SEVERAL_HARD_LINKS_TEXT, false);
  } else {
    return true;
  }
  return false;
}

// The name is opened as it is, a reparse point included, so that a planted
// symbolic link or junction is seen instead of followed; a file with several
// names is refused too. Other reparse points (files kept in the cloud, for
// example) are opened again through their filter, which must then still
// give the same file with one name.
HANDLE OpenTargetName(const std::wstring& path, DWORD disposition, SystemError& error) {
  HANDLE file = OpenUnshared(path, kTargetAccess, disposition,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, error);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  bool usable = IsWritableTarget(file, info, error);
  if (usable && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(file);
    file = OpenUnshared(path, kTargetAccess, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION reopened{};
    if (!::GetFileInformationByHandle(file, &reopened)) {
      error = LastError();
      usable = false;
    } else if (!SameFile(info, reopened)) {
      error = Refusal(SYMBOLIC_LINK_TEXT, false);
      usable = false;
    }
  }
  if (usable && IsOnlyNameOf(path, info, error)) return file;
  ::CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

constexpr DWORD kStagedAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
#ifndef REPLACEFILE_IGNORE_ACL_ERRORS
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004
#endif

// Hidden from nobody on Windows, but gone with the process: the system
// deletes the file when its last handle closes, until the disposition is
// taken back to put it in place or park it.
bool DeleteWhenClosed(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

std::string StagingName(const std::string& path) {
  static std::atomic<unsigned> made{0};
  return std::string(DirectoryPart(path, PathStyle::Windows)) + ".kalvoran-" +
         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(made.fetch_add(1)) + ".tmp";
}

// A process that cannot be opened for another reason than its absence
// (another user's, say) counts as running.
bool ProcessRuns(DWORD process) {
  const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (handle == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  const bool runs = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  ::CloseHandle(handle);
  return runs;
}

bool IsAbsent(const std::wstring& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD code = ::GetLastError();
  return code == ERROR_FILE_NOT_FOUND;
}

// What is at a target's name may be replaced only when it is a plain file
// with one name that no other program holds; absent counts as fine.
bool ExamineTarget(const std::wstring& path, SystemError& error) {
  if (IsAbsent(path)) return true;
  const HANDLE existing = OpenTargetName(path, OPEN_EXISTING, error);
  if (existing == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(existing);
  return true;
}

// A folder that takes no new file is named in the message, since the
// target's own name is not to blame.
SystemError CreationFailure(const std::string& path) {
  const DWORD code = ::GetLastError();
  SystemError error = SystemErrorOf(static_cast<int>(code));
  if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) {
    error.message = "Im Ordner \"" + std::string(DirectoryPart(path, PathStyle::Windows)) +
                    "\" lassen sich keine Dateien anlegen: " + error.message;
  }
  return error;
}

class Win32FileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  NativeHandle OpenForReading(const std::string& path, SystemError& error) override {
    const HANDLE file = OpenUnshared(SystemPath(path), GENERIC_READ, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, error);
    if (file == INVALID_HANDLE_VALUE) return INVALID_NATIVE_HANDLE;
    if (!IsDiskFile(file, error)) {
      ::CloseHandle(file);
      return INVALID_NATIVE_HANDLE;
    }
    return reinterpret_cast<NativeHandle>(file);
  }

  NativeHandle CreateStaged(const std::string& path, std::string& staging,
                            SystemError& error) override {
    staging.clear();
    if (!ExamineTarget(SystemPath(path), error)) return INVALID_NATIVE_HANDLE;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string name;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
      name = StagingName(path);
      file = ::CreateFileW(SystemPath(name).c_str(), kStagedAccess, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
      error = CreationFailure(path);
      return INVALID_NATIVE_HANDLE;
    }
    if (!DeleteWhenClosed(file, true)) {
      error = LastError();
      ::CloseHandle(file);
      ::DeleteFileW(SystemPath(name).c_str());
      return INVALID_NATIVE_HANDLE;
    }
    staging = name;
    return reinterpret_cast<NativeHandle>(file);
  }

  bool Park(NativeHandle file, const std::string&, std::string&, SystemError& error) override {
    if (!DeleteWhenClosed(AsHandle(file), false)) {
      error = LastError();
      return false;
    }
    if (!::CloseHandle(AsHandle(file))) {
      error = LastError();
      return false;
    }
    return true;
  }

  // Another file at the hidden name is closed as it was found: the mark for
  // deletion comes only after the check.
  NativeHandle ReopenStaged(const std::string& staging, const FileIdentity& parked,
                            SystemError& error) override {
    const HANDLE file = OpenUnshared(SystemPath(staging), kStagedAccess, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, error);
    if (file == INVALID_HANDLE_VALUE) return INVALID_NATIVE_HANDLE;
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER zero{};
    bool usable = IsWritableTarget(file, info, error);
    FileIdentity found;
    if (usable && (!IdentityOf(file, found) || found != parked)) {
      error = Refusal(NAME_REPLACED_TEXT, false);
      error.replaced = true;
      usable = false;
    }
    if (usable &&
        (!::SetFilePointerEx(file, zero, nullptr, FILE_END) || !DeleteWhenClosed(file, true))) {
      error = LastError();
      usable = false;
    }
    if (usable) return reinterpret_cast<NativeHandle>(file);
    ::CloseHandle(file);
    return INVALID_NATIVE_HANDLE;
  }

  // ReplaceFileW keeps the replaced file's ACL, attributes and creation
  // time. A name that turned up meanwhile is not replaced by the move.
  bool PutInPlace(NativeHandle file, std::string& staging, const std::string& path,
                  SystemError& error) override {
    if (!DeleteWhenClosed(AsHandle(file), false)) {
      error = LastError();
      ::CloseHandle(AsHandle(file));  // deletes it
      staging.clear();
      return false;
    }
    ::CloseHandle(AsHandle(file));
    const std::wstring target = SystemPath(path);
    const std::wstring staged = SystemPath(staging);
    if (!ExamineTarget(target, error)) return false;
    const bool placed =
        IsAbsent(target)
            ? ::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0
            : ::ReplaceFileW(target.c_str(), staged.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                             nullptr, nullptr) != 0;
    if (!placed) {
      error = LastError();
      return false;
    }
    staging.clear();
    return true;
  }

  void Discard(NativeHandle file, const std::string& staging) override {
    if (file != INVALID_NATIVE_HANDLE) {
      if (DeleteWhenClosed(AsHandle(file), true)) {
        ::CloseHandle(AsHandle(file));
        return;
      }
      ::CloseHandle(AsHandle(file));
    }
    if (!staging.empty()) ::DeleteFileW(SystemPath(staging).c_str());
  }

  bool Stamp(NativeHandle file, FileStamp& stamp, SystemError& error) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AsHandle(file), &info)) {
      error = LastError();
      return false;
    }
    stamp.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    stamp.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return true;
  }

  std::int64_t Read(NativeHandle file, char* buffer, std::size_t count) override {
    DWORD got = 0;
    if (!::ReadFile(AsHandle(file), buffer, Clamp(count), &got, nullptr)) return -1;
    return got;
  }

  std::int64_t Write(NativeHandle file, const char* data, std::size_t count) override {
    DWORD put = 0;
    if (!::WriteFile(AsHandle(file), data, Clamp(count), &put, nullptr)) return -1;
    return put;
  }

  bool SyncData(NativeHandle file, SystemError& error) override {
    if (::FlushFileBuffers(AsHandle(file))) return true;
    error = LastError();
    return false;
  }

  bool Close(NativeHandle file) override { return ::CloseHandle(AsHandle(file)) != 0; }

  void Reserve(NativeHandle file, std::int64_t bytes) override {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = bytes;
    if (bytes > 0) {
      ::SetFileInformationByHandle(AsHandle(file), FileAllocationInfo, &allocation,
                                   sizeof allocation);
    }
  }

  // Setting the end where it is gives back the allocation beyond it.
  void ReleaseReserve(NativeHandle file) override {
    FILE_END_OF_FILE_INFO end{};
    if (::GetFileSizeEx(AsHandle(file), &end.EndOfFile)) {
      ::SetFileInformationByHandle(AsHandle(file), FileEndOfFileInfo, &end, sizeof end);
    }
  }

  bool Identify(NativeHandle file, FileIdentity& identity, SystemError& error) override {
    if (IdentityOf(AsHandle(file), identity)) return true;
    error = LastError();
    return false;
  }

  // No access rights asked: such a handle meets no sharing rules, so this
  // works on a file that we or others hold without sharing.
  bool IdentifyPath(const std::string& path, FileIdentity& identity) override {
    const HANDLE file = ::CreateFileW(
        SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = IdentityOf(file, identity);
    ::CloseHandle(file);
    return known;
  }

  // Junctions and links on the way are followed to the folder itself.
  bool IdentifyFolder(const std::string& folder, FileIdentity& identity) override {
    const HANDLE file =
        ::CreateFileW(SystemPath(folder.empty() ? std::string(".") : folder).c_str(), 0,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = IdentityOf(file, identity);
    ::CloseHandle(file);
    return known;
  }

  // A staged file is deleted by the system when its process dies, unless it
  // was parked; a parked one of a process that no longer runs goes here.
  // One that is open anywhere cannot be deleted and stays.
  std::size_t RemoveAbandonedStaging(const std::string& folder) override {
    std::string prefix = folder;
    CompleteDirectory(prefix, PathStyle::Windows);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(SystemPath(prefix + ".kalvoran-*.tmp").c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::size_t removed = 0;
    do {
      const std::string name = Utf8FromWide(found.cFileName);
      std::uint64_t process = 0;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
          !StagingOwner(name, process) || process == ::GetCurrentProcessId() ||
          process > 0xFFFFFFFFu || ProcessRuns(static_cast<DWORD>(process))) {
        continue;
      }
      if (::DeleteFileW(SystemPath(prefix + name).c_str())) ++removed;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return removed;
  }

  // NTFS, FAT and exFAT fold case; a folder made case-sensitive for Linux
  // programs only has its groups of one name merged in one file.
  bool FoldsCase(const std::string&) override { return true; }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace kalvoran

namespace kalvoran {

namespace {

// The missing folder is made after the folder above it, which is made the
// same way: no drive or share prefix needs to be understood.
bool MakeFolder(const std::wstring& path, bool& created, SystemError& error) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) {
    created = true;
    return true;
  }
  DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return true;
    }
    code = ERROR_DIRECTORY;
  } else if (code == ERROR_PATH_NOT_FOUND) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) {
      if (!MakeFolder(path.substr(0, slash), created, error)) return false;
      if (::CreateDirectoryW(path.c_str(), nullptr)) {
        created = true;
        return true;
      }
      code = ::GetLastError();
    }
  }
  error = SystemErrorOf(static_cast<int>(code));
  return false;
}

}  // namespace

bool CreateFolders(const std::string& folder, bool& created, SystemError& error) {
  created = false;
  std::wstring path = SystemPath(folder);
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return MakeFolder(path, created, error);
}

}  // namespace kalvoran
