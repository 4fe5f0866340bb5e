#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <stdio.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "system_error_text.h"
#include "wide_text_win32.h"
#include "workbook_scratch.h"

namespace kalvoran {
namespace {

std::string Narrow(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  BOOL defaultUsed = FALSE;
  BOOL* const lossy = codePage == CP_UTF8 ? nullptr : &defaultUsed;
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = ::WideCharToMultiByte(
      codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, lossy);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, nullptr, lossy);
  if (defaultUsed) return {};
  return narrow;
}

// The user's folder for temporary files, in its short form where the
// system keeps one: the library's calls take at most MAX_PATH characters,
// and its own temporary files only names of the ANSI code page.
std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  wchar_t shortFolder[MAX_PATH + 1];
  const DWORD shortLength = ::GetShortPathNameW(folder, shortFolder, MAX_PATH + 1);
  if (shortLength > 0 && shortLength <= MAX_PATH) return shortFolder;
  return folder;
}

SystemError ScratchError(DWORD code) {
  return SystemError{
      "Im Ordner f\u00fcr tempor\u00e4re Dateien \"" + Narrow(TempFolder(), CP_UTF8) +
      "\" l\u00e4sst sich keine Datei anlegen: " + SystemErrorText(static_cast<int>(code))};
}

}  // namespace

// The library creates the file itself and holds it without sharing it for
// deletion, so it cannot be marked for removal before the library is done;
// it is made here first only so that a folder for temporary files that
// takes no file is named as such, and the library then writes over it.
SystemResult<WorkbookScratch> WorkbookScratch::Make() {
  static std::atomic<unsigned> made{0};
  const std::wstring folder = TempFolder();
  if (folder.empty()) return ScratchError(::GetLastError());
  WorkbookScratch scratch;
  scratch.libraryPath_ = Narrow(folder, CP_UTF8) + "kalvoran-" +
                         std::to_string(::GetCurrentProcessId()) + "-" +
                         std::to_string(made.fetch_add(1)) + ".xlsx.tmp";
  const HANDLE file = ::CreateFileW(WideFromUtf8(scratch.libraryPath_).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ScratchError(::GetLastError());
  ::CloseHandle(file);
  scratch.named_ = true;
  return scratch;
}

WorkbookScratch::~WorkbookScratch() {
  if (handle_ != INVALID_NATIVE_HANDLE) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  if (named_) ::DeleteFileW(WideFromUtf8(libraryPath_).c_str());
}

// Opened for deletion when closed, so that the system removes it whatever
// becomes of the program.
SystemResult<void> WorkbookScratch::OpenAssembled() {
  const HANDLE file = ::CreateFileW(
      WideFromUtf8(libraryPath_).c_str(), GENERIC_READ | DELETE, FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ScratchError(::GetLastError());
  named_ = false;
  handle_ = reinterpret_cast<NativeHandle>(file);
  return {};
}

SystemResult<std::size_t> WorkbookScratch::Read(char* buffer, std::size_t count) {
  constexpr std::size_t kMaxPerCall = 1u << 30;
  DWORD read = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer,
                  static_cast<DWORD>(count < kMaxPerCall ? count : kMaxPerCall), &read, nullptr)) {
    return LastSystemError();
  }
  return std::size_t{read};
}

// The library makes its files there with the C library's narrow calls,
// which take names in the ANSI code page; those files go when closed, and
// with the process.
// The C library also opens no more than 512 files at once unless told:
// a split input's workbooks each keep one of the library's files open.
std::string WorkbookTempFolder() {
  static const int streams = _setmaxstdio(2048);
  (void)streams;
  return Narrow(TempFolder(), CP_ACP);
}

}  // namespace kalvoran
