# Packages of the program: on Windows a zip of the deployed program (the
# installer is made from the same files by tools/windows/package.sh), on
# Linux a .deb that installs the program with its desktop entry and icon.
set(CPACK_PACKAGE_NAME Kalvoran)
set(CPACK_PACKAGE_VENDOR Kalvoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Wandelt Preisdateien (PD 2009, PD 2012) in Semikolon-getrennte Dateien um")
# Whoever builds packages for others names the address that answers for
# them; the default lies in a domain reserved for examples.
set(KALVORAN_PACKAGE_CONTACT "Kalvoran-Entwickler <kalvoran@example.org>"
    CACHE STRING "Maintainer of the packages: Name <address>")
set(CPACK_PACKAGE_CONTACT "${KALVORAN_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Kalvoran-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME kalvoran)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The lines that Debian's tools show below the summary.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Kalvoran wandelt die Preisdateien eines Großhändlers mit Datensätzen fester
Breite (PD 2009, PD 2012) in Semikolon-getrennte Dateien um, die
Tabellenkalkulation und Warenwirtschaft einlesen: im Fenster kalvoran, auf
das Dateien gezogen werden, oder mit kalvoran-run ohne Fenster, für Skripte
und geplante Aufgaben. Vorhandene Zieldateien werden erst ersetzt, wenn ihr
Ersatz ganz geschrieben ist.")
  # The libraries the program links come from dpkg-shlibdeps; the platform
  # plugins and Qt's German texts are loaded at run time, so they are named.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
