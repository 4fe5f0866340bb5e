#pragma once

#include <string>
#include <string_view>

#include "system_error.h"

namespace kalvoran {

// The system's description of an error code (errno on POSIX, GetLastError()
// on Windows), UTF-8 and German whatever the user's language: the log is
// German throughout. On POSIX the texts are worded like those of a German
// Windows, so that both platforms read alike; a code without a German text
// of its own is named by its number and the system's own words.
std::string SystemErrorText(int code);

// What the error code comes down to for the user.
FailureCause SystemErrorCause(int code);

// Text and cause of an error code.
inline SystemError SystemErrorOf(int code) {
  SystemError error;
  error.message = SystemErrorText(code);
  error.cause = SystemErrorCause(code);
  return error;
}

// The error of the last failed system call on this thread.
SystemError LastSystemError();

// A medium that takes no more bytes, in the system's words.
SystemError DiskFullError();

// The description of a C library error number (errno), UTF-8, worded as
// SystemErrorText words the system's errors: the C library's own texts are
// English on Windows.
std::string LibraryErrorText(int errnoValue);

// Reasons for refusing a name that the system itself would accept.
inline constexpr std::string_view NOT_A_REGULAR_FILE_TEXT =
    "Der Name bezeichnet keine normale Datei, sondern ein Ger\u00e4t, eine Pipe oder einen Socket.";
inline constexpr std::string_view SYMBOLIC_LINK_TEXT =
    "Der Name ist eine symbolische Verkn\u00fcpfung; ihr wird beim Schreiben nicht gefolgt.";
inline constexpr std::string_view SEVERAL_HARD_LINKS_TEXT =
    "Die Datei hat weitere Namen (feste Verkn\u00fcpfungen) und wird deshalb nicht "
    "\u00fcberschrieben.";
inline constexpr std::string_view NAME_REPLACED_TEXT =
    "Der Name wurde beim \u00d6ffnen durch eine andere Datei ersetzt.";

}  // namespace kalvoran
