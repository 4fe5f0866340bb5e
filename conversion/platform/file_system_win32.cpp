#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <limits>
#include <optional>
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

// A name the run will not open or replace, for a reason of its own.
SystemError Refusal(std::string_view reason) { return SystemError{std::string(reason)}; }

// A pipe, a device, a socket or the like, which is no price file.
SystemError NotRegularFile() { return SystemError{std::string(NOT_A_REGULAR_FILE_TEXT), true}; }

HANDLE AsHandle(NativeHandle file) { return reinterpret_cast<HANDLE>(file); }

DWORD Clamp(std::size_t count) {
  constexpr std::size_t kMaxPerCall = std::numeric_limits<DWORD>::max() / 2;
  return static_cast<DWORD>(count < kMaxPerCall ? count : kMaxPerCall);
}

// Nothing when the system cannot tell; why is in GetLastError().
std::optional<FileIdentity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Share mode 0 is "without sharing": the open fails while another program
// holds the file, and nobody else can open it while we do.
SystemResult<HANDLE> OpenUnshared(const std::wstring& path, DWORD access, DWORD disposition,
                                  DWORD flags) {
  const HANDLE file = ::CreateFileW(path.c_str(), access, 0, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  return file;
}

// Pipes, consoles and devices (CON, NUL, COM1, even as "CON.csv") answer
// open like files but block or never end on reading.
SystemResult<void> IsDiskFile(HANDLE file) {
  if (::GetFileType(file) == FILE_TYPE_DISK) return {};
  return NotRegularFile();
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

// What the system knows of the opened name; the reason when it must not be
// written.
SystemResult<BY_HANDLE_FILE_INFORMATION> WritableTarget(HANDLE file) {
  if (SystemResult<void> disk = IsDiskFile(file); !disk) return disk.Error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLink(file)) {
    return Refusal(SYMBOLIC_LINK_TEXT);
  }
  if (info.nNumberOfLinks > 1) return Refusal(SEVERAL_HARD_LINKS_TEXT);
  return info;
}

// Our unshared handle keeps others from renaming over the name or deleting
// the file's other names, but the name may have changed between the open and
// the first check. So once the handle has passed, the name itself (a link at
// it not followed) must still lead to that file, and the file must have
// exactly one name.
SystemResult<void> IsOnlyNameOf(const std::wstring& path,
                                const BY_HANDLE_FILE_INFORMATION& opened) {
  const HANDLE name = ::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION named{};
  const bool known = name != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(name, &named);
  if (name != INVALID_HANDLE_VALUE) ::CloseHandle(name);
  if (!known || !SameFile(opened, named)) return Refusal(NAME_REPLACED_TEXT);
  if (named.nNumberOfLinks != 1) return Refusal(SEVERAL_HARD_LINKS_TEXT);
  return {};
}

// The name is opened as it is, a reparse point included, so that a planted
// symbolic link or junction is seen instead of followed; a file with several
// names is refused too. Other reparse points (files kept in the cloud, for
// example) are opened again through their filter, which must then still
// give the same file with one name.
SystemResult<HANDLE> OpenTargetName(const std::wstring& path, DWORD disposition) {
  SystemResult<HANDLE> opened = OpenUnshared(path, kTargetAccess, disposition,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!opened) return opened;
  HANDLE file = *opened;
  const SystemResult<BY_HANDLE_FILE_INFORMATION> info = WritableTarget(file);
  SystemResult<void> usable;
  if (!info) {
    usable = info.Error();
  } else if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(file);
    opened = OpenUnshared(path, kTargetAccess, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (!opened) return opened;
    file = *opened;
    BY_HANDLE_FILE_INFORMATION reopened{};
    if (!::GetFileInformationByHandle(file, &reopened)) {
      usable = LastError();
    } else if (!SameFile(*info, reopened)) {
      usable = Refusal(SYMBOLIC_LINK_TEXT);
    }
  }
  if (usable) usable = IsOnlyNameOf(path, *info);
  if (usable) return file;
  ::CloseHandle(file);
  return usable.Error();
}

constexpr DWORD kStagedAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE;
#ifndef REPLACEFILE_IGNORE_ACL_ERRORS
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004
#endif

// Hidden from nobody on Windows, but gone with the process: the system
// deletes the file when its last handle closes, until the disposition is
// taken back to put it in place or park it.
bool SetDeleteDisposition(HANDLE file, BOOL remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}
bool DeleteWhenClosed(HANDLE file) { return SetDeleteDisposition(file, TRUE); }
bool KeepWhenClosed(HANDLE file) { return SetDeleteDisposition(file, FALSE); }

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
SystemResult<void> ExamineTarget(const std::wstring& path) {
  if (IsAbsent(path)) return {};
  const SystemResult<HANDLE> existing = OpenTargetName(path, OPEN_EXISTING);
  if (!existing) return existing.Error();
  ::CloseHandle(*existing);
  return {};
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

  SystemResult<NativeHandle> OpenForReading(const std::string& path) override {
    const SystemResult<HANDLE> file =
        OpenUnshared(SystemPath(path), GENERIC_READ, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (!file) return file.Error();
    if (SystemResult<void> disk = IsDiskFile(*file); !disk) {
      ::CloseHandle(*file);
      return disk.Error();
    }
    return reinterpret_cast<NativeHandle>(*file);
  }

  SystemResult<StagedFile> CreateStaged(const std::string& path) override {
    if (SystemResult<void> examined = ExamineTarget(SystemPath(path)); !examined) {
      return examined.Error();
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string name;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
      name = StagingName(path);
      file = ::CreateFileW(SystemPath(name).c_str(), kStagedAccess, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return CreationFailure(path);
    if (!DeleteWhenClosed(file)) {
      const SystemError error = LastError();
      ::CloseHandle(file);
      ::DeleteFileW(SystemPath(name).c_str());
      return error;
    }
    return StagedFile{reinterpret_cast<NativeHandle>(file), std::move(name)};
  }

  SystemResult<void> Park(NativeHandle file, const std::string&, std::string&) override {
    if (!KeepWhenClosed(AsHandle(file))) return LastError();
    if (!::CloseHandle(AsHandle(file))) return LastError();
    return {};
  }

  // Another file at the hidden name is closed as it was found: the mark for
  // deletion comes only after the check.
  SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                          const FileIdentity& parked) override {
    const SystemResult<HANDLE> opened =
        OpenUnshared(SystemPath(staging), kStagedAccess, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (!opened) return opened.Error();
    const HANDLE file = *opened;
    LARGE_INTEGER zero{};
    SystemResult<void> usable;
    if (const SystemResult<BY_HANDLE_FILE_INFORMATION> info = WritableTarget(file); !info) {
      usable = info.Error();
    } else if (const std::optional<FileIdentity> found = IdentityOf(file);
               !found || *found != parked) {
      SystemError error = Refusal(NAME_REPLACED_TEXT);
      error.replaced = true;
      usable = std::move(error);
    } else if (!::SetFilePointerEx(file, zero, nullptr, FILE_END) || !DeleteWhenClosed(file)) {
      usable = LastError();
    }
    if (usable) return reinterpret_cast<NativeHandle>(file);
    ::CloseHandle(file);
    return usable.Error();
  }

  // ReplaceFileW keeps the replaced file's ACL, attributes and creation
  // time. A name that turned up meanwhile is not replaced by the move.
  SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                const std::string& path) override {
    if (!KeepWhenClosed(AsHandle(file))) {
      const SystemError error = LastError();
      ::CloseHandle(AsHandle(file));  // deletes it
      staging.clear();
      return error;
    }
    ::CloseHandle(AsHandle(file));
    const std::wstring target = SystemPath(path);
    const std::wstring staged = SystemPath(staging);
    if (SystemResult<void> examined = ExamineTarget(target); !examined) return examined;
    const bool placed =
        IsAbsent(target)
            ? ::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0
            : ::ReplaceFileW(target.c_str(), staged.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                             nullptr, nullptr) != 0;
    if (!placed) return LastError();
    staging.clear();
    return {};
  }

  void Discard(NativeHandle file, const std::string& staging) override {
    if (file != INVALID_NATIVE_HANDLE) {
      if (DeleteWhenClosed(AsHandle(file))) {
        ::CloseHandle(AsHandle(file));
        return;
      }
      ::CloseHandle(AsHandle(file));
    }
    if (!staging.empty()) ::DeleteFileW(SystemPath(staging).c_str());
  }

  SystemResult<FileStamp> Stamp(NativeHandle file) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AsHandle(file), &info)) return LastError();
    FileStamp stamp;
    stamp.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    stamp.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    return stamp;
  }

  SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) override {
    DWORD got = 0;
    if (!::ReadFile(AsHandle(file), buffer, Clamp(count), &got, nullptr)) return LastError();
    return std::size_t{got};
  }

  SystemResult<std::size_t> Write(NativeHandle file, const char* data, std::size_t count) override {
    DWORD put = 0;
    if (!::WriteFile(AsHandle(file), data, Clamp(count), &put, nullptr)) return LastError();
    return std::size_t{put};
  }

  SystemResult<void> SyncData(NativeHandle file) override {
    if (::FlushFileBuffers(AsHandle(file))) return {};
    return LastError();
  }

  SystemResult<void> Close(NativeHandle file) override {
    if (!::CloseHandle(AsHandle(file))) return LastError();
    return {};
  }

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

  SystemResult<FileIdentity> Identify(NativeHandle file) override {
    if (const std::optional<FileIdentity> identity = IdentityOf(AsHandle(file))) return *identity;
    return LastError();
  }

  // No access rights asked: such a handle meets no sharing rules, so this
  // works on a file that we or others hold without sharing.
  std::optional<FileIdentity> IdentifyPath(const std::string& path) override {
    const HANDLE file = ::CreateFileW(
        SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(file);
    ::CloseHandle(file);
    return identity;
  }

  // Junctions and links on the way are followed to the folder itself.
  std::optional<FileIdentity> IdentifyFolder(const std::string& folder) override {
    const HANDLE file =
        ::CreateFileW(SystemPath(folder.empty() ? std::string(".") : folder).c_str(), 0,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(file);
    ::CloseHandle(file);
    return identity;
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
      const std::optional<std::uint64_t> process = StagingOwner(name);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !process ||
          *process == ::GetCurrentProcessId() || *process > 0xFFFFFFFFu ||
          ProcessRuns(static_cast<DWORD>(*process))) {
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
// same way: no drive or share prefix needs to be understood. Whether a
// level was made.
SystemResult<bool> MakeFolder(const std::wstring& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
  DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return false;
    }
    code = ERROR_DIRECTORY;
  } else if (code == ERROR_PATH_NOT_FOUND) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) {
      if (SystemResult<bool> above = MakeFolder(path.substr(0, slash)); !above) return above;
      if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
      code = ::GetLastError();
    }
  }
  return SystemErrorOf(static_cast<int>(code));
}

}  // namespace

SystemResult<bool> CreateFolders(const std::string& folder) {
  std::wstring path = SystemPath(folder);
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return MakeFolder(path);
}

}  // namespace kalvoran
