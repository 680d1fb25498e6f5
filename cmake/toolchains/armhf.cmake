# 32-bit ARM with hardware floating point (armhf: 32-bit Raspberry Pi systems, ARMv7 and up).
set(GYROLA_TRIPLET arm-linux-gnueabihf)
set(GYROLA_PROCESSOR armv7l)
set(GYROLA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_multiarch.cmake)
# GCC notes that passing some structs changed in GCC 7.1; everything here is built by one
# compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
