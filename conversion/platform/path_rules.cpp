#include "path_rules.h"

namespace kalvoran {
namespace {

std::string_view NameSeparators(PathStyle style) {
  return style == PathStyle::Windows ? std::string_view("\\/:") : std::string_view("/");
}

// A colon ends a drive prefix but is no directory end ("C:" + "\" is the root).
bool EndsWithDirectorySeparator(std::string_view directory, PathStyle style) {
  if (directory.empty()) return false;
  const char last = directory.back();
  return last == '/' || (style == PathStyle::Windows && last == '\\');
}

bool IsForbiddenInName(char c, PathStyle style) {
  const auto byte = static_cast<unsigned char>(c);
  if (style == PathStyle::Posix) return c == '/' || c == '\0';
  return byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

}  // namespace

char DirectorySeparator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

std::string_view FileNamePart(std::string_view path, PathStyle style) {
  const auto last = path.find_last_of(NameSeparators(style));
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view DirectoryPart(std::string_view path, PathStyle style) {
  const auto last = path.find_last_of(NameSeparators(style));
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

void CompleteDirectory(std::string& directory, PathStyle style) {
  if (!directory.empty() && !EndsWithDirectorySeparator(directory, style)) {
    directory.push_back(DirectorySeparator(style));
  }
}

void MakeFileNameSafe(std::string& piece, PathStyle style) {
  for (char& c : piece) {
    if (IsForbiddenInName(c, style)) c = '_';
  }
}

}  // namespace kalvoran
