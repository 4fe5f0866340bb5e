/*
 * Turns a Windows error code into the two halves of a SystemError, a German text and a
 * FailureCause. The text is looked for in stages, each used only when the one before has nothing:
 * the system's German message, the table in GermanText, then the code's number with whatever words
 * the system has. The cause comes from a switch of its own and does not depend on which stage gave
 * the text. C library errors take a detour: LibraryErrorText first translates the errno value into
 * a Windows code and then uses the same stages.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <string>

#include "system_error_text.h"

// Codes that MinGW's headers leave out.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace kalvoran {
namespace {

std::string Narrow(const wchar_t* text, DWORD length) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

// The system's text in the given language (0: the user's), without its
// closing line break; empty when the system has none.
std::string FormattedText(DWORD code, DWORD language) {
  // Stays null when the call fails, so that nothing is freed then.
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer,
  // hence the cast of the pointer's own address; LocalFree has to release it. IGNORE_INSERTS
  // leaves placeholders such as %1 as they are, since no arguments are passed to fill them.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Narrow(text, length) : std::string();
  if (text) ::LocalFree(text);
  // Takes off line breaks and blanks in any order. A message made of nothing else ends up empty
  // and so counts as no text.
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

// A German Windows's words for the errors file operations meet, for a
// system without German texts: an English Windows in a German office.
const char* GermanText(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "Das System kann die angegebene Datei nicht finden.";
    case ERROR_PATH_NOT_FOUND:
      return "Das System kann den angegebenen Pfad nicht finden.";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Das System kann die Datei nicht \u00f6ffnen.";
    case ERROR_ACCESS_DENIED:
      return "Zugriff verweigert";
    case ERROR_INVALID_HANDLE:
      return "Das Handle ist ung\u00fcltig.";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Nicht gen\u00fcgend Speicher verf\u00fcgbar, um diesen Befehl zu verarbeiten.";
    case ERROR_INVALID_DRIVE:
      return "Das angegebene Laufwerk wurde nicht gefunden.";
    case ERROR_WRITE_PROTECT:
      return "Das Medium ist schreibgesch\u00fctzt.";
    case ERROR_NOT_READY:
      return "Das Ger\u00e4t ist nicht bereit.";
    case ERROR_CRC:
      return "Datenfehler (CRC-Pr\u00fcfung).";
    case ERROR_SECTOR_NOT_FOUND:
      return "Das Laufwerk kann einen angeforderten Sektor nicht finden.";
    case ERROR_WRITE_FAULT:
      return "Das System kann nicht auf das angegebene Ger\u00e4t schreiben.";
    case ERROR_READ_FAULT:
      return "Das System kann nicht von dem angegebenen Ger\u00e4t lesen.";
    case ERROR_GEN_FAILURE:
      return "Ein an das System angeschlossenes Ger\u00e4t funktioniert nicht.";
    // A sharing violation concerns the opening of the whole file, a lock violation a locked range
    // of bytes within it; the cause is Held for both.
    case ERROR_SHARING_VIOLATION:
      return "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
             "verwendet wird.";
    case ERROR_LOCK_VIOLATION:
      return "Der Prozess kann nicht auf die Datei zugreifen, da ein anderer Prozess einen Teil "
             "der Datei gesperrt hat.";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return "Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.";
    case ERROR_DISK_QUOTA_EXCEEDED:
      return "Das Kontingent f\u00fcr den Datentr\u00e4ger wurde \u00fcberschritten.";
    case ERROR_NOT_SUPPORTED:
      return "Die Anforderung wird nicht unterst\u00fctzt.";
    case ERROR_BAD_NETPATH:
      return "Der Netzwerkpfad wurde nicht gefunden.";
    case ERROR_NETNAME_DELETED:
      return "Der angegebene Netzwerkname ist nicht mehr verf\u00fcgbar.";
    case ERROR_UNEXP_NET_ERR:
      return "Ein unerwarteter Netzwerkfehler ist aufgetreten.";
    case ERROR_NETWORK_UNREACHABLE:
      return "Das Netzwerk ist nicht erreichbar.";
    case ERROR_DEV_NOT_EXIST:
      return "Das angegebene Netzwerk ist nicht mehr verf\u00fcgbar.";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "Die Datei ist bereits vorhanden.";
    case ERROR_INVALID_PARAMETER:
      return "Falscher Parameter.";
    case ERROR_BROKEN_PIPE:
      return "Die Pipe wurde beendet.";
    case ERROR_INVALID_NAME:
      return "Die Syntax f\u00fcr den Dateinamen, Verzeichnisnamen oder die "
             "Datentr\u00e4gerbezeichnung ist falsch.";
    case ERROR_DIRECTORY:
      return "Der Verzeichnisname ist ung\u00fcltig.";
    case ERROR_FILENAME_EXCED_RANGE:
      return "Der Dateiname oder die Erweiterung ist zu lang.";
    case ERROR_FILE_TOO_LARGE:
      return "Die Dateigr\u00f6\u00dfe \u00fcberschreitet die zul\u00e4ssige Grenze und kann "
             "nicht gespeichert werden.";
    case ERROR_USER_MAPPED_FILE:
      return "Der angeforderte Vorgang kann nicht f\u00fcr eine Datei ausgef\u00fchrt werden, "
             "die einen von einem Benutzer zugeordneten Bereich ge\u00f6ffnet hat.";
    case ERROR_SEM_TIMEOUT:
      return "Das Zeitlimit f\u00fcr die Semaphore wurde erreicht.";
    case ERROR_IO_DEVICE:
      return "Die Anforderung konnte wegen eines E/A-Ger\u00e4tefehlers nicht ausgef\u00fchrt "
             "werden.";
    case ERROR_DEVICE_NOT_CONNECTED:
      return "Das Ger\u00e4t ist nicht angeschlossen.";
    case ERROR_OPERATION_ABORTED:
      return "Der E/A-Vorgang wurde wegen eines Threadendes oder einer Anwendungsanforderung "
             "abgebrochen.";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "Der Name der Datei kann vom System nicht aufgel\u00f6st werden.";
    default:
      // Null sends SystemErrorText on to the numbered form.
      return nullptr;
  }
}

}  // namespace

// German first, then the words of a German Windows, and for a code without
// them its number and the system's text in the user's language.
std::string SystemErrorText(int code) {
  // The code travels as an int, while Windows counts in DWORD; the cast gives back the value that
  // GetLastError returned.
  const auto systemCode = static_cast<DWORD>(code);
  // Naming one language makes the call fail when the system lacks it instead of answering in
  // another, which is what lets the table below have its turn.
  std::string german = FormattedText(systemCode, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
  if (!german.empty()) return german;
  if (const char* text = GermanText(systemCode)) return text;
  // Language 0 lets the system search through its own order of languages.
  const std::string own = FormattedText(systemCode, 0);
  // Without any words only the number is left: code 1234 would read "Systemfehler 1234.".
  if (own.empty()) return "Systemfehler " + std::to_string(code) + ".";
  return "Systemfehler " + std::to_string(code) + " (" + own + ")";
}

// Also knows codes that GermanText does not list, ERROR_DRIVE_LOCKED and ERROR_FILE_READ_ONLY,
// while others with a text, such as ERROR_INVALID_HANDLE, fall to Other. A code added to one
// switch is therefore not covered by the other.
FailureCause SystemErrorCause(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_DRIVE_LOCKED:
      return FailureCause::Held;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_READ_ONLY:
      return FailureCause::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      return FailureCause::DiskFull;
    case ERROR_FILE_TOO_LARGE:
      return FailureCause::TooLarge;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_NOT_READY:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    // Windows also reports this timeout when a device or a network share does not answer in time,
    // so it counts as Device although its text speaks of a semaphore.
    case ERROR_SEM_TIMEOUT:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
      return FailureCause::Device;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A drive letter that does not exist leaves the file as unreachable as a missing folder does.
    case ERROR_INVALID_DRIVE:
      return FailureCause::Missing;
    default:
      return FailureCause::Other;
  }
}

// The code is fetched before SystemErrorOf runs, because the calls that build the text may set a
// new last error.
SystemError LastSystemError() { return SystemErrorOf(static_cast<int>(::GetLastError())); }

// Uses a fixed code, so the thread's last error plays no part.
SystemError DiskFullError() { return SystemErrorOf(ERROR_DISK_FULL); }

// The C library turns the system's error codes into a few errno values; the
// way back gives the system's text for each.
std::string LibraryErrorText(int errnoValue) {
  // The two sets of numbers overlap with different meanings, so an errno value must not go to
  // SystemErrorText directly: EACCES is 13, which Windows reads as ERROR_INVALID_DATA, while
  // access denied is 5 there.
  switch (errnoValue) {
    // The C library reports a missing file and a missing folder alike as ENOENT; both get the
    // words for the file.
    case ENOENT:
      return SystemErrorText(ERROR_FILE_NOT_FOUND);
    case EACCES:
      return SystemErrorText(ERROR_ACCESS_DENIED);
    case EBADF:
      return SystemErrorText(ERROR_INVALID_HANDLE);
    case ENOMEM:
      return SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
    case EINVAL:
      return SystemErrorText(ERROR_INVALID_PARAMETER);
    case EMFILE:
      return SystemErrorText(ERROR_TOO_MANY_OPEN_FILES);
    case EEXIST:
      return SystemErrorText(ERROR_FILE_EXISTS);
    case ENOSPC:
      return SystemErrorText(ERROR_DISK_FULL);
    case EPIPE:
      return SystemErrorText(ERROR_BROKEN_PIPE);
    case EROFS:
      return SystemErrorText(ERROR_WRITE_PROTECT);
    case ENAMETOOLONG:
      return SystemErrorText(ERROR_FILENAME_EXCED_RANGE);
    case EFBIG:
      return SystemErrorText(ERROR_FILE_TOO_LARGE);
    // Each value not listed above ends here too, so this text alone does not prove that a device
    // failed.
    default:  // EIO among them
      return SystemErrorText(ERROR_IO_DEVICE);
  }
}

}  // namespace kalvoran
