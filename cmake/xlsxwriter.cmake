# libxlsxwriter, which makes the Excel workbooks, as the target
# kalvoran_xlsxwriter: Debian's shared library on Linux; for Windows the
# static library that tools/windows/build-xlsxwriter.sh cross-builds into
# KALVORAN_XLSXWRITER_PREFIX, with the static zlib of libz-mingw-w64-dev, so
# that the programs need no DLL of it.
add_library(kalvoran_xlsxwriter INTERFACE)
if(WIN32)
  set(KALVORAN_XLSXWRITER_PREFIX "" CACHE PATH "libxlsxwriter cross-built for Windows")
  find_path(XLSXWRITER_INCLUDE_DIR xlsxwriter.h PATHS "${KALVORAN_XLSXWRITER_PREFIX}/include"
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(XLSXWRITER_LIBRARY NAMES libxlsxwriter.a PATHS "${KALVORAN_XLSXWRITER_PREFIX}/lib"
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(XLSXWRITER_ZLIB NAMES libz.a REQUIRED)
  target_include_directories(kalvoran_xlsxwriter INTERFACE "${XLSXWRITER_INCLUDE_DIR}")
  target_link_libraries(kalvoran_xlsxwriter INTERFACE "${XLSXWRITER_LIBRARY}" "${XLSXWRITER_ZLIB}")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_link_libraries(kalvoran_xlsxwriter INTERFACE PkgConfig::XLSXWRITER)
endif()
