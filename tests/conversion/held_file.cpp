/*
 * Holds a file open so that others cannot use it, and supplies the system's message for that
 * conflict. The constructor does not throw: on failure Held() returns false and the destructor
 * closes nothing, so callers have to ask Held() first.
 */
#include "held_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace kalvoran::test {

#ifdef _WIN32

// Share mode 0 refuses other opens while the handle lives. OPEN_EXISTING never creates a missing
// file.
HeldFile::HeldFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr))) {}

HeldFile::~HeldFile() {
  if (Held()) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool HeldFile::Held() const { return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

// Asked of the system independently of the code under test, in the user's
// language, without the closing line break.
std::string HeldFileSystemMessage() {
  // The system allocates this buffer, so it is copied and then released with LocalFree.
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_SHARING_VIOLATION, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text, length);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
    wide.pop_back();
  }
  // The first call only measures the UTF-8 length, the second converts.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

#else

HeldFile::HeldFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
  // LOCK_NB fails at once instead of waiting for another holder.
  if (handle_ >= 0 && ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) != 0) {
    ::close(static_cast<int>(handle_));
    // Marks the file as not held, so the destructor does not close the descriptor twice.
    handle_ = -1;
  }
}

HeldFile::~HeldFile() {
  if (Held()) ::close(static_cast<int>(handle_));
}

bool HeldFile::Held() const { return handle_ >= 0; }

std::string HeldFileSystemMessage() { return std::strerror(EWOULDBLOCK); }

#endif

}  // namespace kalvoran::test
