#pragma once

#include <string>
#include <string_view>

namespace kalvoran {

// The system's description of an error code (errno on POSIX, GetLastError()
// on Windows), UTF-8. On POSIX the errors a conversion meets get German
// texts worded like those of a German Windows, so that both platforms read
// alike; any other error gets the system's text in the user's language.
std::string SystemErrorText(int code);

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
