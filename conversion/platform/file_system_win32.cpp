#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <limits>
#include <string>

#include "file_system.h"

namespace kalvoran {
namespace {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

std::string Narrow(const wchar_t* wide, int length) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// The system's text in the user's language, without its closing line break.
SystemError LastError() {
  const DWORD code = ::GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? Narrow(text, static_cast<int>(length)) : std::string();
  if (text) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) message = "Fehler " + std::to_string(code);
  return SystemError{static_cast<int>(code), message};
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
NativeHandle OpenUnshared(const std::string& path, DWORD access, DWORD disposition, DWORD flags,
                          SystemError& error) {
  const HANDLE file =
      ::CreateFileW(Widen(path).c_str(), access, 0, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastError();
    return INVALID_NATIVE_HANDLE;
  }
  return reinterpret_cast<NativeHandle>(file);
}

class Win32FileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  NativeHandle OpenForReading(const std::string& path, SystemError& error) override {
    return OpenUnshared(path, GENERIC_READ, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, error);
  }

  // CREATE_ALWAYS empties the file only once the unshared open has succeeded,
  // so a file held by another program is left as it is.
  NativeHandle OpenForWriting(const std::string& path, WriteMode mode,
                              SystemError& error) override {
    const DWORD disposition = mode == WriteMode::Replace ? CREATE_ALWAYS : OPEN_ALWAYS;
    const NativeHandle file =
        OpenUnshared(path, GENERIC_WRITE, disposition, FILE_ATTRIBUTE_NORMAL, error);
    if (file == INVALID_NATIVE_HANDLE || mode == WriteMode::Replace) return file;
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_END)) {
      error = LastError();
      ::CloseHandle(AsHandle(file));
      return INVALID_NATIVE_HANDLE;
    }
    return file;
  }

  bool Size(NativeHandle file, std::int64_t& size, SystemError& error) override {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(AsHandle(file), &value)) {
      error = LastError();
      return false;
    }
    size = value.QuadPart;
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

  bool Close(NativeHandle file) override { return ::CloseHandle(AsHandle(file)) != 0; }

  bool Identify(NativeHandle file, FileIdentity& identity, SystemError& error) override {
    if (IdentityOf(AsHandle(file), identity)) return true;
    error = LastError();
    return false;
  }

  // No access rights asked: such a handle meets no sharing rules, so this
  // works on a file that we or others hold without sharing.
  bool IdentifyPath(const std::string& path, FileIdentity& identity) override {
    const HANDLE file = ::CreateFileW(
        Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = IdentityOf(file, identity);
    ::CloseHandle(file);
    return known;
  }
};

}  // namespace

FileSystem& NativeFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace kalvoran
