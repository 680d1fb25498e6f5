# 64-bit ARM (arm64: Raspberry Pi 3, 4 and 5 on a 64-bit system).
set(GYROLA_TRIPLET aarch64-linux-gnu)
set(GYROLA_PROCESSOR aarch64)
set(GYROLA_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_multiarch.cmake)
