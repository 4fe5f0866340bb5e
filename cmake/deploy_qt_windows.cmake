# Installs beside kalvoran.exe what it needs of the cross-built Qt, in the
# layout of Qt's own deployment: the DLLs next to the program, the plugins in
# platforms/ and styles/, the German translation in translations/, and the
# license texts that shipping them requires, as Windows text files (with
# those of libxlsxwriter and zlib, which the programs link in).
find_package(Qt6 REQUIRED COMPONENTS Widgets)

set(qt_german ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_de.qm)
if(NOT EXISTS ${qt_german})
  message(FATAL_ERROR "${qt_german} is missing: Qt's German texts, which the program loads")
endif()

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES ${qt_german} DESTINATION translations)

# MinGW's runtime, which the Qt build puts beside its DLLs.
foreach(runtime libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  install(FILES ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/${runtime} DESTINATION .)
endforeach()
include(windows_text)
file(GLOB_RECURSE licenses RELATIVE ${QT6_INSTALL_PREFIX}/licenses ${QT6_INSTALL_PREFIX}/licenses/*)
foreach(license ${licenses})
  get_filename_component(folder ${license} DIRECTORY)
  get_filename_component(name ${license} NAME)
  if(NOT name MATCHES "\\.txt$")
    string(APPEND name .txt)
  endif()
  kalvoran_install_windows_text(${QT6_INSTALL_PREFIX}/licenses/${license} licenses/${folder} ${name})
endforeach()

# libxlsxwriter is linked in statically; its license texts and zlib's ship
# beside Qt's.
file(GLOB_RECURSE xlsxwriter_licenses RELATIVE ${KALVORAN_XLSXWRITER_PREFIX}/licenses
     ${KALVORAN_XLSXWRITER_PREFIX}/licenses/*)
foreach(license ${xlsxwriter_licenses})
  get_filename_component(folder ${license} DIRECTORY)
  get_filename_component(name ${license} NAME)
  if(NOT name MATCHES "\\.txt$")
    string(APPEND name .txt)
  endif()
  kalvoran_install_windows_text(${KALVORAN_XLSXWRITER_PREFIX}/licenses/${license}
                                licenses/${folder} ${name})
endforeach()
