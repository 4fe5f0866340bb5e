#pragma once

#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kalvoran::testing {

// The system's description of a failure: on Windows asked of the system
// itself (in the user's language, without the closing line break), so that
// tests see that the platform layer passes it on unchanged.
#ifdef _WIN32
inline std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text, length);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) {
    wide.pop_back();
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}
inline std::string HeldFileText() { return SystemText(ERROR_SHARING_VIOLATION); }
inline std::string MissingFileText() { return SystemText(ERROR_FILE_NOT_FOUND); }
#else
// Worded as on a German Windows.
inline std::string HeldFileText() {
  return "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
         "verwendet wird.";
}
inline std::string MissingFileText() {
  return "Das System kann die angegebene Datei nicht finden.";
}
#endif

}  // namespace kalvoran::testing
