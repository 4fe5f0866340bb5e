#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// How paths are cut and joined. Both rule sets are plain functions so that
// either can be checked on any machine; the program uses NATIVE_PATH_STYLE.
enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Windows;
#else
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Posix;
#endif

char DirectorySeparator(PathStyle style);

// The part after the last separator (Windows: backslash, slash or colon).
std::string_view FileNamePart(std::string_view path, PathStyle style);

// Everything up to and including the last separator; empty when there is none.
std::string_view DirectoryPart(std::string_view path, PathStyle style);

// Appends the separator to a non-empty directory that does not end in one.
void CompleteDirectory(std::string& directory, PathStyle style);

// Replaces characters that would make a file name piece leave its directory
// or that the system does not allow in a name, and control characters,
// which no file manager shows, so that a name is the same on both systems.
void MakeFileNameSafe(std::string& piece, PathStyle style);

// A UTF-8 file name as the file system compares it: on Windows without
// regard to the case of Latin letters, elsewhere byte for byte.
std::string ComparableFileName(std::string_view name, PathStyle style);

}  // namespace kalvoran
