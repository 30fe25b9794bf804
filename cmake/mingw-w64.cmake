# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model).
# CMAKE_FIND_ROOT_PATH may be extended with -DPIXMILL_WINDOWS_DEPS=<prefix of the libraries
# built for Windows>; nothing of the build machine's own libraries is ever found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PIXMILL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIXMILL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIXMILL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PIXMILL_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PIXMILL_MINGW} ${PIXMILL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: the program needs no DLL beyond the system's.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
