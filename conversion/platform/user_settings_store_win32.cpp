#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "user_settings_store.h"

namespace kalvoran {
namespace {

std::wstring Wide(const std::string& utf8) {
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// A key goes when neither it nor any key below it holds a value; keys
// below that hold one stay, and so does this one then. True when it went.
bool RemoveIfEmpty(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<std::wstring> subkeys;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(std::size(name));
    if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    subkeys.emplace_back(name, length);
  }
  DWORD values = 0;
  const LONG queried = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          &values, nullptr, nullptr, nullptr, nullptr);
  ::RegCloseKey(key);
  bool empty = queried == ERROR_SUCCESS && values == 0;
  for (const std::wstring& subkey : subkeys) {
    empty = RemoveIfEmpty(path + L"\\" + subkey) && empty;
  }
  return empty && ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace

// Qt keeps an organization's settings in "OrganizationDefaults" below its
// key, and leaves empty keys behind when it removes them.
void RemoveEmptyUserSettingsStore(const std::string& organization) {
  RemoveIfEmpty(L"Software\\" + Wide(organization));
}

}  // namespace kalvoran
