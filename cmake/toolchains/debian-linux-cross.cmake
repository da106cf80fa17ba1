# Shared by the Linux cross toolchains: Debian's cross compiler for
# PICTOOLS_CROSS_TRIPLE, the target's libraries from PICTOOLS_SYSROOT, and the
# programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PICTOOLS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PICTOOLS_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${PICTOOLS_CROSS_TRIPLE})

# The target's PNG, JPEG and zlib packages unpacked as they would install
# (.ci/fetch-sysroots), for the static programs. A dynamic build needs them
# installed instead: -DPICTOOLS_SYSROOT=/ with Debian's multiarch packages.
# The place must not depend on the build folder, as CMake reads this file
# again in each trial build, where only the variables forwarded below are set.
get_filename_component(pictools_default_sysroot
    "${CMAKE_CURRENT_LIST_DIR}/../../.cache/sysroots/${PICTOOLS_CROSS_TRIPLE}" ABSOLUTE)
set(PICTOOLS_SYSROOT "${pictools_default_sysroot}" CACHE PATH
    "Where the target's libraries and headers are unpacked, with usr/lib/${PICTOOLS_CROSS_TRIPLE} and usr/include below")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PICTOOLS_SYSROOT)

# Not CMAKE_SYSROOT, which would hide the cross compiler's own C library: the
# target's libraries are searched in the sysroot, then in the cross
# compiler's folder, and never among the host's; programs come from the host.
set(CMAKE_FIND_ROOT_PATH "${PICTOOLS_SYSROOT}" /usr/${PICTOOLS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# jconfig.h, which jpeglib.h includes, is in the multiarch folder.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${PICTOOLS_SYSROOT}/usr/include/${PICTOOLS_CROSS_TRIPLE}")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${PICTOOLS_SYSROOT}/usr/include/${PICTOOLS_CROSS_TRIPLE}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${PICTOOLS_SYSROOT}/usr/lib/${PICTOOLS_CROSS_TRIPLE}/pkgconfig:${PICTOOLS_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PICTOOLS_SYSROOT}")

# The C library of the cross compiler's folder, first: the host's loader cache
# would otherwise mix in the multiarch one, which the cross compiler's loader
# does not match (a dynamic program then crashes before main).
set(CMAKE_CROSSCOMPILING_EMULATOR ${PICTOOLS_CROSS_EMULATOR} -L /usr/${PICTOOLS_CROSS_TRIPLE}
    -E LD_LIBRARY_PATH=/usr/${PICTOOLS_CROSS_TRIPLE}/lib)
