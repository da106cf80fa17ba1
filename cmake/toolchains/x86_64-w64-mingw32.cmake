# 64-bit Windows with MinGW-w64's POSIX-threads compiler:
# apt-get install g++-mingw-w64-x86-64-posix wine wine64, then
# .ci/fetch-sysroots x86_64-w64-mingw32 for the libraries (.ci/install-packages does both)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# zlib, libpng and libjpeg-turbo built as static archives from Debian's
# sources (.ci/fetch-sysroots), with include/ and lib/ below. As for the Linux
# targets, the place must not depend on the build folder, since CMake reads
# this file again in each trial build.
get_filename_component(pictools_default_sysroot
    "${CMAKE_CURRENT_LIST_DIR}/../../.cache/sysroots/x86_64-w64-mingw32" ABSOLUTE)
set(PICTOOLS_SYSROOT "${pictools_default_sysroot}" CACHE PATH
    "Where the Windows libraries are, with include/ and lib/ below")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PICTOOLS_SYSROOT)

set(CMAKE_FIND_ROOT_PATH "${PICTOOLS_SYSROOT}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
