# 32-bit ARM Linux (ARMv7, hard float): apt-get install g++-arm-linux-gnueabihf
# qemu-user-static, then .ci/fetch-sysroots for the libraries
# (.ci/install-packages does both)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PICTOOLS_CROSS_TRIPLE arm-linux-gnueabihf)
set(PICTOOLS_CROSS_EMULATOR qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
# 64-bit file offsets for everything this toolchain builds, GoogleTest
# included: with a 32-bit off_t, fstat fails on a file of 2 GiB or more, and
# readdir on the directory offsets of an ext4 host.
set(CMAKE_C_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
set(CMAKE_CXX_FLAGS_INIT -D_FILE_OFFSET_BITS=64)
