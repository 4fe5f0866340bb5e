#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "absolute_path.h"
#include "wide_text_win32.h"

namespace kalvoran {
// The size asked for counts the terminating zero; the working folder may
// change between the two calls, so a second answer that does not fit is
// asked for once more.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || std::string_view(path).starts_with("\\\\?\\")) return path;
  const std::wstring wide = WideFromUtf8(path);
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return Utf8FromWide(full);
    }
    full.assign(length, L'\0');
  }
  return path;
}

}  // namespace kalvoran
