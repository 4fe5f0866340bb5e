# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which std::thread and GoogleTest need). Programs are linked statically so
# they run on Windows or Wine without MinGW's DLLs. Qt's DLLs, and the window
# built against them, share MinGW's runtime DLLs instead
# (KALVORAN_MINGW_SHARED_RUNTIME), which are shipped beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALVORAN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KALVORAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALVORAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KALVORAN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KALVORAN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KALVORAN_MINGW_SHARED_RUNTIME)
if(NOT KALVORAN_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()
