# IBM Z Linux, big-endian: apt-get install g++-s390x-linux-gnu qemu-user-static,
# then .ci/fetch-sysroots for the libraries (.ci/install-packages does both)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(PICTOOLS_CROSS_TRIPLE s390x-linux-gnu)
set(PICTOOLS_CROSS_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
