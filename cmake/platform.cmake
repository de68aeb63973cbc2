# The platform layer's sources and what they link, by build option. The
# files of src/platform/ itself and headless/ are portable; each system has
# a folder of its own (posix/), and each optional library its files with a
# portable stand-in beside them. Sets:
#   TAVREL_PLATFORM_CORE_SOURCES     portable files, the system's folder, the glyph table
#   TAVREL_PLATFORM_BACKEND_SOURCES  the window, audio and MIDI backends (sdl/, rtmidi/)
#   TAVREL_PLATFORM_BACKEND_LIBRARIES
#   TAVREL_PLATFORM_TEST_EXCLUDE     a regex of the tests that need a library switched off
get_filename_component(TAVREL_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

option(TAVREL_X11 "The window's picture scaled by the X server, and the wait on its connection" ON)
option(TAVREL_PULSE_PROBE "Leave SDL's pulse backend out where no PulseAudio server can answer" ON)
option(TAVREL_JACK "MIDI ports on a JACK server, watched for coming and going" ON)
set(TAVREL_PLATFORM_SYSTEM posix CACHE STRING
    "The folder of src/platform/ whose files call the operating system")

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
find_package(Threads REQUIRED)
set(TAVREL_PLATFORM_BACKEND_LIBRARIES PkgConfig::SDL2 PkgConfig::RTMIDI PkgConfig::ALSA)
set(TAVREL_PLATFORM_TEST_EXCLUDE "")

# The glyph table, built from Debian's console fonts.
add_executable(fontgen ${TAVREL_ROOT}/tools/fontgen.cpp)
set(FONT_CPP ${CMAKE_BINARY_DIR}/generated/font_table.cpp)
add_custom_command(
  OUTPUT ${FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND gzip -dc ${TAVREL_FONT_DIR}/cp865-8x8.psf.gz > ${CMAKE_BINARY_DIR}/generated/cp865-8x8.psf
  COMMAND gzip -dc ${TAVREL_FONT_DIR}/Uni2-VGA8.psf.gz > ${CMAKE_BINARY_DIR}/generated/Uni2-VGA8.psf
  COMMAND fontgen ${CMAKE_BINARY_DIR}/generated/cp865-8x8.psf ${CMAKE_BINARY_DIR}/generated/Uni2-VGA8.psf ${FONT_CPP}
  DEPENDS fontgen ${TAVREL_FONT_DIR}/cp865-8x8.psf.gz ${TAVREL_FONT_DIR}/Uni2-VGA8.psf.gz
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Building the 8x8 glyph table")

set(platform ${TAVREL_ROOT}/src/platform)
file(GLOB TAVREL_PLATFORM_CORE_SOURCES CONFIGURE_DEPENDS ${platform}/*.cpp ${platform}/headless/*.cpp
     ${platform}/${TAVREL_PLATFORM_SYSTEM}/*.cpp)
list(APPEND TAVREL_PLATFORM_CORE_SOURCES ${FONT_CPP})
# The example banks of the source tree serve a program run from this build.
set_source_files_properties(${platform}/posix/example_banks.cpp PROPERTIES COMPILE_DEFINITIONS
  "TAVREL_BUILD_DIR=\"${CMAKE_BINARY_DIR}\";TAVREL_SOURCE_BANKS=\"${TAVREL_ROOT}/data/banks\"")

# The backends' portable files; each optional part below adds its own files
# or its stand-in.
file(GLOB TAVREL_PLATFORM_BACKEND_SOURCES CONFIGURE_DEPENDS ${platform}/sdl/*.cpp
     ${platform}/rtmidi/*.cpp)
list(FILTER TAVREL_PLATFORM_BACKEND_SOURCES EXCLUDE REGEX
     "/(x11_[a-z]+|sound_server_(probe|none)|jack_(server|none))\\.cpp$")

if(TAVREL_X11)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  # The window scaled by the X server: RENDER and MIT-SHM.
  pkg_check_modules(XRENDER REQUIRED IMPORTED_TARGET xrender)
  pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/sdl/x11_errors.cpp
       ${platform}/sdl/x11_scaled.cpp ${platform}/sdl/x11_wait.cpp)
  list(APPEND TAVREL_PLATFORM_BACKEND_LIBRARIES PkgConfig::X11 PkgConfig::XRENDER PkgConfig::XEXT)
else()
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/sdl/x11_none.cpp)
  # They read the window's pixels from the X server.
  string(APPEND TAVREL_PLATFORM_TEST_EXCLUDE "|/tests/platform/sdl_host_test\\.cpp$")
endif()

if(TAVREL_PULSE_PROBE)
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/sdl/sound_server_probe.cpp)
else()
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/sdl/sound_server_none.cpp)
  string(APPEND TAVREL_PLATFORM_TEST_EXCLUDE "|/tests/platform/sound_server_test\\.cpp$")
endif()

if(TAVREL_JACK)
  pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/rtmidi/jack_server.cpp)
  list(APPEND TAVREL_PLATFORM_BACKEND_LIBRARIES PkgConfig::JACK)
else()
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/rtmidi/jack_none.cpp)
  string(APPEND TAVREL_PLATFORM_TEST_EXCLUDE "|/tests/platform/rtmidi_jack[a-z_]*\\.cpp$")
endif()
string(REGEX REPLACE "^\\|" "" TAVREL_PLATFORM_TEST_EXCLUDE "${TAVREL_PLATFORM_TEST_EXCLUDE}")
unset(platform)
