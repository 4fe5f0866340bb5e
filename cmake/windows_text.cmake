# Text files for Windows users: CRLF line ends, so that every Notepad shows
# their lines, and ".txt", so that a double click opens them.
function(kalvoran_install_windows_text source destination name)
  file(READ ${source} text)
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/windows-text/${destination}/${name})
  file(WRITE ${copy} "${text}")
  install(FILES ${copy} DESTINATION ${destination})
endfunction()
