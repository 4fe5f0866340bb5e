# Who makes the program, from the copyright line of LICENSE, for the version
# information of both Windows programs and for the installer: one place, so
# that they cannot disagree.
#   KALVORAN_COPYRIGHT_LINE  "Copyright (c) 2026 Kalvoran-Entwickler"
#   KALVORAN_PUBLISHER       "Kalvoran-Entwickler"
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE KALVORAN_COPYRIGHT_LINE REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]* " "" KALVORAN_PUBLISHER
                     "${KALVORAN_COPYRIGHT_LINE}")
set(KALVORAN_ICON ${PROJECT_SOURCE_DIR}/app/resources/kalvoran.ico)
