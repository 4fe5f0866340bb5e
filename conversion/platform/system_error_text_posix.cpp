/*
 * Turns an errno value into a UTF-8 sentence for the log. SystemErrorText tries three sources in
 * turn: a fixed German table, the system's text in the user's language and the system's text in
 * the C locale; a bare number is the last resort. The two locale objects are created on first use
 * and kept for the life of the process.
 */
#include <locale.h>
#include <string.h>

#include <cerrno>
#include <string>

#include "system_error_text.h"
#include "utf8.h"

namespace kalvoran {
namespace {

// Null sends SystemErrorText on to the system's own texts.
const char* GermanText(int code) {
  switch (code) {
    case ENOENT:
      return "Das System kann die angegebene Datei nicht finden.";
    case ENOTDIR:
      return "Das System kann den angegebenen Pfad nicht finden.";
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    case EWOULDBLOCK:
    case ETXTBSY:
      return "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
             "verwendet wird.";
    case ENOSPC:
    case EDQUOT:
      return "Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.";
    case EROFS:
      return "Das Medium ist schreibgesch\u00fctzt.";
    case ENAMETOOLONG:
      return "Der Dateiname oder die Erweiterung ist zu lang.";
    case EMFILE:
    case ENFILE:
      return "Das System kann die Datei nicht \u00f6ffnen.";
    case EISDIR:
      return "Der angegebene Pfad ist ein Verzeichnis, keine Datei.";
    case ELOOP:
      return "Der Name der Datei kann vom System nicht aufgel\u00f6st werden.";
    // What writing the log to a terminal, file or pipe can meet.
    case EPIPE:
      return "Die Pipe wurde beendet.";
    case EIO:
      return "Die Anforderung konnte wegen eines E/A-Ger\u00e4tefehlers nicht ausgef\u00fchrt "
             "werden.";
    case EBADF:
      return "Das Handle ist ung\u00fcltig.";
    case EFBIG:
      return "Die Datei ist zu gro\u00df.";
    case EINVAL:
      return "Falscher Parameter.";
    case ENOMEM:
      return "Nicht gen\u00fcgend Speicher verf\u00fcgbar, um diesen Befehl zu verarbeiten.";
    default:
      return nullptr;
  }
}

// The user's language for messages, whatever the program set for itself.
locale_t UserMessagesLocale() {
  // The empty name makes newlocale read the environment (LC_ALL, LC_MESSAGES, LANG); the program's
  // global locale is neither asked nor changed. The result is zero if that locale cannot be
  // created.
  static const locale_t locale = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
  return locale;
}

locale_t PlainLocale() {
  static const locale_t locale = ::newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::string SystemErrorText(int code) {
  if (const char* german = GermanText(code)) return german;
  if (const locale_t locale = UserMessagesLocale()) {
    std::string text = ::strerror_l(code, locale);
    // A locale in another encoding would break the UTF-8 log.
    if (IsUtf8(text)) return text;
  }
  // Reached when the user's locale could not be created or its text was not UTF-8.
  if (const locale_t locale = PlainLocale()) return ::strerror_l(code, locale);
  return "Fehler " + std::to_string(code);
}

// On POSIX errno is the system's error code too, so no translation is needed.
std::string LibraryErrorText(int errnoValue) { return SystemErrorText(errnoValue); }

}  // namespace kalvoran
