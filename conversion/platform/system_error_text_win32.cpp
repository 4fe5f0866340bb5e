#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <string>

#include "system_error_text.h"

namespace kalvoran {

// The system's text in the user's language, without its closing line break.
std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    message.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr,
                          nullptr);
  }
  if (text) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  if (message.empty()) message = "Fehler " + std::to_string(code);
  return message;
}

}  // namespace kalvoran

namespace kalvoran {

// The C library turns the system's error codes into a few errno values; the
// way back gives the system's text for each, in the user's language.
std::string LibraryErrorText(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return SystemErrorText(ERROR_FILE_NOT_FOUND);
    case EACCES:
      return SystemErrorText(ERROR_ACCESS_DENIED);
    case EBADF:
      return SystemErrorText(ERROR_INVALID_HANDLE);
    case ENOMEM:
      return SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
    case EINVAL:
      return SystemErrorText(ERROR_INVALID_PARAMETER);
    case EMFILE:
      return SystemErrorText(ERROR_TOO_MANY_OPEN_FILES);
    case EEXIST:
      return SystemErrorText(ERROR_FILE_EXISTS);
    case ENOSPC:
      return SystemErrorText(ERROR_DISK_FULL);
    case EPIPE:
      return SystemErrorText(ERROR_BROKEN_PIPE);
    case EROFS:
      return SystemErrorText(ERROR_WRITE_PROTECT);
    case ENAMETOOLONG:
      return SystemErrorText(ERROR_FILENAME_EXCED_RANGE);
    case EFBIG:
      return SystemErrorText(ERROR_FILE_TOO_LARGE);
    default:  // EIO among them
      return SystemErrorText(ERROR_IO_DEVICE);
  }
}

}  // namespace kalvoran
