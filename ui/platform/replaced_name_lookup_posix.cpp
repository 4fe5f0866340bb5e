/*
 * Restores a path by walking it from the root, one component at a time. A component that holds
 * U+FFFD and does not exist as spelled is replaced by the one folder entry that AsRead turns into
 * the same text, and the next component is looked up below the name found. A component without a
 * match gives the whole path back unchanged.
 */
#include <QString>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "replaced_name_lookup.h"

namespace kalvoran {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How a name reads once decoded. A run of bytes that are not UTF-8 may have
// become one U+FFFD or one per byte, so a run of them counts as one.
QString AsRead(std::string_view name) {
  const QString decoded = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  QString read;
  read.reserve(decoded.size());
  for (const QChar c : decoded) {
    if (c == QChar::ReplacementCharacter && read.endsWith(QChar::ReplacementCharacter)) continue;
    read += c;
  }
  return read;
}

// symlink_status does not follow links, so a dangling link counts as an existing entry.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

ReplacedNameLookup LookUpReplacedName(const std::string& path) {
  const ReplacedNameLookup unchanged{ReplacedNameLookup::Result::Unchanged, path, {}};
  if (path.find(kReplacement) == std::string::npos || path.empty() || path[0] != '/' ||
      Exists(path)) {
    return unchanged;
  }
  std::string found;
  std::size_t start = 1;
  while (start <= path.size()) {
    // For "/a/b", of size 4, start takes the values 1 and 3 and ends the loop at 5.
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    const std::string folder = found.empty() ? "/" : found;
    std::string next = found + "/" + std::string(part);
    if (part.find(kReplacement) != std::string_view::npos && !Exists(next)) {
      const QString wanted = AsRead(part);
      std::vector<std::string> matches;
      std::error_code error;
      // A folder that cannot be opened sets error and yields no entries, so the path comes back
      // unchanged.
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().native();
        if (AsRead(name) == wanted) matches.push_back(name);
      }
      if (matches.size() > 1) {
        return {ReplacedNameLookup::Result::Ambiguous, path, folder};
      }
      if (matches.empty()) return unchanged;
      next = found + "/" + matches.front();
    }
    found = std::move(next);
    start = end + 1;
  }
  return {ReplacedNameLookup::Result::Found, found, {}};
}

}  // namespace kalvoran
