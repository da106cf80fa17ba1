# Shared by the Linux cross toolchains: Debian's cross compiler for
# PICTOOLS_CROSS_TRIPLE, the target's libraries from its multiarch packages
# (dpkg --add-architecture, then apt-get install NAME:ARCH), and the programs
# run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PICTOOLS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PICTOOLS_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${PICTOOLS_CROSS_TRIPLE})

# The cross compiler's own folder first, then the multiarch folders below /usr,
# which hold only this target's libraries; programs come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PICTOOLS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${PICTOOLS_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# The C library of the cross compiler's folder, first: the host's loader cache
# would otherwise mix in the multiarch one, which the cross compiler's loader
# does not match (a dynamic program then crashed before main).
set(CMAKE_CROSSCOMPILING_EMULATOR ${PICTOOLS_CROSS_EMULATOR} -L /usr/${PICTOOLS_CROSS_TRIPLE}
    -E LD_LIBRARY_PATH=/usr/${PICTOOLS_CROSS_TRIPLE}/lib)
