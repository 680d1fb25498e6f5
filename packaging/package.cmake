# The manual page, made from the program's --help text, and the Debian package that
# `cpack -G DEB` makes from the install rules: gyrola_VERSION_ARCH.deb, ARCH the target's.

# gyrola.6, gzipped as Debian installs manuals; it follows the --help text of each build.
# help2man runs a program of the build machine that prints that text (help_text/), not the
# player, which a cross build cannot run; a cross build makes it with the build machine's
# own compiler.
find_program(GYROLA_HELP2MAN help2man REQUIRED)
set(GYROLA_HELP_VERSION ${PROJECT_VERSION})
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(GYROLA_HELP_TEXT ${CMAKE_BINARY_DIR}/help_text/gyrola_help_text)
  ExternalProject_Add(gyrola_help_text
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/help_text
    BINARY_DIR ${CMAKE_BINARY_DIR}/help_text
    CMAKE_ARGS -DGYROLA_HELP_VERSION=${GYROLA_HELP_VERSION} -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${GYROLA_HELP_TEXT})
else()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/help_text ${CMAKE_BINARY_DIR}/help_text)
  set(GYROLA_HELP_TEXT $<TARGET_FILE:gyrola_help_text>)
endif()
set(GYROLA_MANUAL ${CMAKE_BINARY_DIR}/gyrola.6)
add_custom_command(
  OUTPUT ${GYROLA_MANUAL}.gz
  COMMAND ${GYROLA_HELP2MAN} --no-info --section=6 --name "wheel-driven music player"
          --output=${GYROLA_MANUAL} ${GYROLA_HELP_TEXT}
  COMMAND gzip -9nf ${GYROLA_MANUAL}
  DEPENDS gyrola_help_text ${GYROLA_HELP_TEXT}
  COMMENT "Writing the manual page from gyrola --help"
  VERBATIM)
add_custom_target(gyrola_manual ALL DEPENDS ${GYROLA_MANUAL}.gz)
install(FILES ${GYROLA_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian wants the copyright and changelog of every package in its documentation folder.
set(GYROLA_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${GYROLA_CHANGELOG}
  COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${GYROLA_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(gyrola_changelog ALL DEPENDS ${GYROLA_CHANGELOG})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${GYROLA_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(GYROLA_MAINTAINER "Gyrola maintainers <maintainers@gyrola.org>"
    CACHE STRING "Who the Debian package names as its maintainer")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gyrola)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wheel-driven music player")
set(CPACK_PACKAGE_DESCRIPTION
    "Gyrola is a music player you drive with a scroll wheel: stroke the wheel to
move through menus, folders, the volume or the play position, press the
centre button to choose, and hold the back or forward button to scan through
a track. It plays folders of MP3, FLAC, Ogg Vorbis, Opus and AAC/ALAC files
in order or shuffled, with repeat,
shows each track's tags and times, and keeps its settings between runs.
It runs in a desktop window or fills a small touch screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GYROLA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the program links are found by dpkg-shlibdeps. SDL is opened at run time
# (platform/host/sdl/sdl_library.cpp), and so are libsystemd, for the media controls on the
# session bus (platform/host/mpris/sd_bus_library.cpp), and HarfBuzz and FriBidi, for text
# that needs shaping (platform/gdi/shaping_library.cpp); the font is read from its file. So
# those packages are named here, each library at the first version with every call the
# program makes. libpulse is opened at run time too, when a PulseAudio server runs
# (platform/host/pulse/pulse_library.cpp); SDL's audio plays without it. The decoders of the
# formats beside MP3 open their libraries when a file first needs them (platform/sound/
# *_library.cpp): libFLAC, libvorbisfile, libopusfile and FFmpeg's libavformat, libavcodec
# and libavutil, each named by the package of the ABI the program opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS
       "libsdl2-2.0-0 (>= 2.0.12)" "libsystemd0 (>= 243)" "libharfbuzz0b (>= 0.9.38)"
       "libfribidi0 (>= 1.0.0)" libflac12 libvorbisfile3 libopusfile0 libavformat59 libavcodec59
       libavutil57 fonts-dejavu-core)
# The fonts that draw what DejaVu Sans lacks, in the scripts people name their files in: Indic,
# Ethiopic, Arabic with Urdu, and the rest (Noto), Chinese, Japanese and Korean, and colour
# emoji. Recommended, so that a minimal install may leave them out.
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS libpulse0 fonts-noto-core fonts-noto-cjk
       fonts-noto-color-emoji)
# A cross build's package is the target's: labelled with its architecture, and its libraries
# looked up by dpkg-shlibdeps among the target's (cpack reads cpack_options.cmake as it runs).
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake.in
                 ${CMAKE_BINARY_DIR}/cpack_options.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
endif()
include(CPack)
