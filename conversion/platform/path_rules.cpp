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
  if (byte < 0x20 || byte == 0x7F) return true;
  if (style == PathStyle::Posix) return c == '/';
  return std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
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

// Every letter pair of Windows-1252, which group codes are written in: ASCII,
// U+00C0 to U+00DE (C3 80 to C3 9E, without the multiplication sign), Š, Œ,
// Ž (C5 A0, C5 92, C5 BD) and Ÿ (C5 B8, whose small letter is ÿ, C3 BF).
// Folding to the small letter keeps the length.
std::string ComparableFileName(std::string_view name, PathStyle style) {
  std::string folded(name);
  if (style == PathStyle::Posix) return folded;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    char& c = folded[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      continue;
    }
    if (i + 1 >= folded.size()) break;
    const auto next = static_cast<unsigned char>(folded[i + 1]);
    if (c == '\xC3' && next >= 0x80 && next <= 0x9E && next != 0x97) {
      folded[i + 1] = static_cast<char>(next + 0x20);
    } else if (c == '\xC5' && (next == 0xA0 || next == 0x92 || next == 0xBD)) {
      folded[i + 1] = static_cast<char>(next + 1);
    } else if (c == '\xC5' && next == 0xB8) {
      c = '\xC3';
      folded[i + 1] = '\xBF';
    }
    if ((static_cast<unsigned char>(c) & 0xC0) == 0xC0) ++i;
  }
  return folded;
}

}  // namespace kalvoran
