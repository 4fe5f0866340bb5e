#pragma once

#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kalvoran::testing {

// The system's German description of a failure, written out here so that
// the platform layer's own lookup is checked against texts it did not make:
// as a German Windows words it (and the POSIX side after it), and as Wine
// does, where the Windows tests run with a German locale.
struct SystemWording {
  const char* windows;
  const char* wine;
};

inline bool RunsUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

inline std::string Worded(const SystemWording& wording) {
  return RunsUnderWine() ? wording.wine : wording.windows;
}

inline constexpr SystemWording HELD_FILE{
    "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
    "verwendet wird.",
    "Freigabeverletzung."};
inline constexpr SystemWording MISSING_FILE{"Das System kann die angegebene Datei nicht finden.",
                                            "Datei nicht gefunden."};
inline constexpr SystemWording DISK_FULL{
    "Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.",
    "Datentr\u00e4ger voll."};
inline constexpr SystemWording BROKEN_PIPE{"Die Pipe wurde beendet.", "Defekte Pipe."};
inline constexpr SystemWording INVALID_HANDLE{"Das Handle ist ung\u00fcltig.",
                                              "Ung\u00fcltiges Handle."};
inline constexpr SystemWording ACCESS_DENIED{"Zugriff verweigert", "Zugriff verweigert."};
inline constexpr SystemWording IO_DEVICE{
    "Die Anforderung konnte wegen eines E/A-Ger\u00e4tefehlers nicht ausgef\u00fchrt werden.",
    "E/A-Ger\u00e4tefehler."};

inline std::string HeldFileText() { return Worded(HELD_FILE); }
inline std::string MissingFileText() { return Worded(MISSING_FILE); }

}  // namespace kalvoran::testing
