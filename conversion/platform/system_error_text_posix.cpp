/*
 * Turns an errno value into the two halves of a SystemError, a German sentence and a FailureCause,
 * through two separate switches over the same numbers. Neither switch looks at the other: EINVAL
 * has a sentence of its own and still counts as Other, so a new code has to be considered in both.
 * LastSystemError and DiskFullError only choose the number and hand it to SystemErrorOf, which
 * asks for the text first and the cause second. The one thing kept between calls is a locale made
 * at first need.
 */
#include <locale.h>
#include <string.h>

#include <cerrno>
#include <string>

#include "system_error_text.h"
#include "utf8.h"

namespace kalvoran {
namespace {

// Every error that opening, reading, writing, renaming and locking a file
// can return on Linux and the BSDs, worded as a German Windows words its
// nearest error.
const char* GermanText(int code) {
  switch (code) {
    case ENOENT:
      return "Das System kann die angegebene Datei nicht finden.";
    case ENOTDIR:
      return "Das System kann den angegebenen Pfad nicht finden.";
    case EACCES:
    case EPERM:
      return "Zugriff verweigert";
    // A lock asked for without waiting fails with EWOULDBLOCK while another holds it; ETXTBSY
    // comes from writing to a program that is running.
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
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
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
      return "Die Anforderung konnte wegen eines E/A-Ger\u00e4tefehlers nicht ausgef\u00fchrt "
             "werden.";
    case EBADF:
      return "Das Handle ist ung\u00fcltig.";
    case EFBIG:
      return "Die Datei ist zu gro\u00df.";
    case EINVAL:
      return "Falscher Parameter.";
    case ENOMEM:
    case ENOBUFS:
      return "Nicht gen\u00fcgend Speicher verf\u00fcgbar, um diesen Befehl zu verarbeiten.";
    case EEXIST:
      return "Die Datei ist bereits vorhanden.";
    case EINTR:
    case ECANCELED:
      return "Der E/A-Vorgang wurde wegen eines Threadendes oder einer Anwendungsanforderung "
             "abgebrochen.";
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return "Das Ger\u00e4t ist nicht bereit.";
    case ESTALE:
      return "Der angegebene Netzwerkname ist nicht mehr verf\u00fcgbar.";
    case ETIMEDOUT:
      return "Das Zeitlimit f\u00fcr den Vorgang wurde erreicht.";
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return "Ein unerwarteter Netzwerkfehler ist aufgetreten.";
    case EOVERFLOW:
      return "Der Wert ist f\u00fcr den Datentyp zu gro\u00df.";
    case ENOLCK:
      return "Es sind keine Sperren mehr verf\u00fcgbar.";
    case EDEADLK:
      return "Eine Sperre w\u00fcrde zu einer Verklemmung f\u00fchren.";
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    // Linux gives ENOTSUP and EOPNOTSUPP the same number, and two equal case labels in one switch
    // would not compile.
    case ENOTSUP:
#endif
    case ENOSYS:
      return "Die Anforderung wird nicht unterst\u00fctzt.";
    case EXDEV:
      return "Das System kann die Datei nicht auf ein anderes Laufwerk verschieben.";
    case EMLINK:
      return "Die Datei hat zu viele Namen (feste Verkn\u00fcpfungen).";
    case ENOTEMPTY:
      return "Das Verzeichnis ist nicht leer.";
    case ESPIPE:
      return "Der Dateizeiger kann nicht auf das angegebene Ger\u00e4t oder die angegebene "
             "Datei gesetzt werden.";
    case EFAULT:
      return "Ung\u00fcltiger Zugriff auf einen Speicherbereich.";
    case EILSEQ:
      return "Die Syntax f\u00fcr den Dateinamen, Verzeichnisnamen oder die "
             "Datentr\u00e4gerbezeichnung ist falsch.";
    default:
      // Null sends SystemErrorText to its numbered fallback.
      return nullptr;
  }
}

locale_t PlainLocale() {
  // Made once, on the first call, and kept until the program ends, so no caller may free it. It is
  // null when the system cannot make it.
  static const locale_t locale = ::newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

// A code without a German text keeps the system's plain words beside its
// number, which is what a helpdesk searches for.
std::string SystemErrorText(int code) {
  // The null test has to come before the conversion: a std::string must not be built from a null
  // pointer.
  if (const char* german = GermanText(code)) return german;
  std::string text = "Systemfehler " + std::to_string(code);
  // strerror_l needs a valid locale; without one the text stays at the bare number, such as
  // "Systemfehler 9999.".
  if (const locale_t locale = PlainLocale()) {
    const std::string plain = ::strerror_l(code, locale);
    // Words that are not UTF-8 are left out, as the result is promised to be UTF-8.
    if (IsUtf8(plain)) text += " (" + plain + ")";
  }
  return text + ".";
}

// Groups more coarsely than the texts do: EROFS has its own sentence about a write-protected
// medium but shares Denied with EACCES.
FailureCause SystemErrorCause(int code) {
  switch (code) {
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
      return FailureCause::Held;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCause::Denied;
    case ENOSPC:
    case EDQUOT:
      return FailureCause::DiskFull;
    case EFBIG:
      return FailureCause::TooLarge;
    case EIO:
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return FailureCause::Device;
    case ENOENT:
    // A part of the path that is no folder means that the file cannot be there either.
    case ENOTDIR:
      return FailureCause::Missing;
    default:
      return FailureCause::Other;
  }
}

// errno is read before SystemErrorOf runs, so nothing that building the text does to errno can
// change the code reported.
SystemError LastSystemError() { return SystemErrorOf(errno); }

SystemError DiskFullError() { return SystemErrorOf(ENOSPC); }

// On POSIX the C library and the system share the errno numbers, so one table serves both.
std::string LibraryErrorText(int errnoValue) { return SystemErrorText(errnoValue); }

}  // namespace kalvoran
