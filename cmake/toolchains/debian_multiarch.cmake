# A cross build with Debian's multiarch toolchain for GYROLA_TRIPLET (set by the file that
# includes this one): its compilers (crossbuild-essential-ARCH), the target's -dev packages
# installed as PACKAGE:ARCH, and qemu-user to run what the build makes (its tests).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GYROLA_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${GYROLA_TRIPLET})
set(CMAKE_C_COMPILER ${GYROLA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GYROLA_TRIPLET}-g++)
set(CMAKE_ASM_COMPILER ${GYROLA_TRIPLET}-gcc)
# Debian's wrapper reads only the target's .pc files.
set(PKG_CONFIG_EXECUTABLE ${GYROLA_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")
# Programs come from the build machine; libraries and headers from the target's multiarch
# folders, which share the build machine's root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The target's own dynamic loader and libraries are installed in place: qemu finds them from /.
set(CMAKE_CROSSCOMPILING_EMULATOR ${GYROLA_QEMU} -L /)
