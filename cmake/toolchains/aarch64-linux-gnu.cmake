# 64-bit ARM Linux: apt-get install g++-aarch64-linux-gnu qemu-user-static, then
# .ci/fetch-sysroots for the libraries (.ci/install-packages does both)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PICTOOLS_CROSS_TRIPLE aarch64-linux-gnu)
set(PICTOOLS_CROSS_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
