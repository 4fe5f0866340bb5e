#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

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

// Only a key without values and subkeys goes.
void RemoveIfEmpty(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subkeys = 0;
  DWORD values = 0;
  const LONG queried = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  ::RegCloseKey(key);
  if (queried == ERROR_SUCCESS && subkeys == 0 && values == 0) {
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  }
}

}  // namespace

// Qt keeps an organization's settings in "OrganizationDefaults" below its
// key.
void RemoveEmptyUserSettingsStore(const std::string& organization) {
  const std::wstring key = L"Software\\" + Wide(organization);
  RemoveIfEmpty(key + L"\\OrganizationDefaults");
  RemoveIfEmpty(key);
}

}  // namespace kalvoran
