# The platform layer's sources and what they link, by build option. The
# files of src/platform/ itself and headless/ are portable; each system has
# a folder of its own (posix/), and each optional library its files with a
# portable stand-in beside them. Sets:
#   TAVREL_PLATFORM_CORE_SOURCES     portable files, the system's folder, the glyph table
#   TAVREL_PLATFORM_BACKEND_SOURCES  the window, audio and MIDI backends (sdl/, rtmidi/)
#   TAVREL_PLATFORM_BACKEND_LIBRARIES
#   TAVREL_PLATFORM_TEST_EXCLUDE     a regex of the tests that need a library switched off
get_filename_component(TAVREL_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# On by default where they exist.
if(WIN32)
  set(unix_default OFF)
else()
  set(unix_default ON)
endif()
option(TAVREL_X11 "The window's picture scaled by the X server, and the wait on its connection"
       ${unix_default})
option(TAVREL_PULSE_PROBE "Leave SDL's pulse backend out where no PulseAudio server can answer"
       ${unix_default})
option(TAVREL_JACK "MIDI ports on a JACK server, watched for coming and going" ${unix_default})
unset(unix_default)
if(WIN32)
  set(system_default windows)
else()
  set(system_default posix)
endif()
set(TAVREL_PLATFORM_SYSTEM ${system_default} CACHE STRING
    "The folder of src/platform/ whose files call the operating system")
unset(system_default)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(Threads REQUIRED)
set(TAVREL_PLATFORM_TEST_EXCLUDE "")
if(TAVREL_PLATFORM_SYSTEM STREQUAL windows)
  # Static libraries (scripts/build-windows): each target takes what its
  # library needs of the system. SDL without its SDL2main: main is ours.
  # The C library's reentrant time calls (gmtime_r) as POSIX names them.
  add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
  add_library(tavrel_sdl2 INTERFACE)
  target_include_directories(tavrel_sdl2 INTERFACE ${SDL2_INCLUDE_DIRS})
  target_compile_definitions(tavrel_sdl2 INTERFACE SDL_MAIN_HANDLED)
  set(sdl_libraries ${SDL2_STATIC_LIBRARIES})
  list(REMOVE_ITEM sdl_libraries mingw32 SDL2main)
  target_link_directories(tavrel_sdl2 INTERFACE ${SDL2_STATIC_LIBRARY_DIRS})
  target_link_libraries(tavrel_sdl2 INTERFACE ${sdl_libraries})
  unset(sdl_libraries)
  set_property(TARGET PkgConfig::RTMIDI APPEND PROPERTY INTERFACE_LINK_LIBRARIES winmm)
  set_property(TARGET PkgConfig::PNG APPEND PROPERTY INTERFACE_LINK_LIBRARIES z)
  set(TAVREL_PLATFORM_BACKEND_LIBRARIES tavrel_sdl2 PkgConfig::RTMIDI)
  # Tests that call POSIX themselves (fork, pipes, rlimits, modes), each
  # file's reason in tests/platform/windows_excluded.txt.
  file(STRINGS ${TAVREL_ROOT}/tests/platform/windows_excluded.txt excluded REGEX "^tests/")
  foreach(line ${excluded})
    string(REGEX REPLACE " .*" "" file ${line})
    string(REPLACE "." "\\." file ${file})
    string(APPEND TAVREL_PLATFORM_TEST_EXCLUDE "|/${file}$")
  endforeach()
  unset(excluded)
else()
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
  set(TAVREL_PLATFORM_BACKEND_LIBRARIES PkgConfig::SDL2 PkgConfig::RTMIDI PkgConfig::ALSA)
endif()

# The glyph table, built from Debian's console fonts.
# A cross build runs a fontgen built for the machine it builds on.
if(CMAKE_CROSSCOMPILING)
  set(TAVREL_HOST_FONTGEN "" CACHE FILEPATH "fontgen built for the building machine")
  add_executable(fontgen IMPORTED)
  set_target_properties(fontgen PROPERTIES IMPORTED_LOCATION ${TAVREL_HOST_FONTGEN})
else()
  add_executable(fontgen ${TAVREL_ROOT}/tools/fontgen.cpp)
endif()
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
# A cross build's programs see this machine's files through a drive of their
# own: wine's Z: is its root.
set(TAVREL_BUILD_DRIVE "" CACHE STRING "What the build's paths take in front where its programs run")
set(TAVREL_BUILD_DIR_SEEN "${TAVREL_BUILD_DRIVE}${CMAKE_BINARY_DIR}")
set(TAVREL_SOURCE_DIR_SEEN "${TAVREL_BUILD_DRIVE}${TAVREL_ROOT}")
set_source_files_properties(${platform}/example_banks.cpp PROPERTIES COMPILE_DEFINITIONS
  "TAVREL_BUILD_DIR=\"${TAVREL_BUILD_DIR_SEEN}\";TAVREL_SOURCE_BANKS=\"${TAVREL_SOURCE_DIR_SEEN}/data/banks\"")

# The backends' portable files; each optional part below adds its own files
# or its stand-in.
file(GLOB TAVREL_PLATFORM_BACKEND_SOURCES CONFIGURE_DEPENDS ${platform}/sdl/*.cpp
     ${platform}/rtmidi/*.cpp ${platform}/${TAVREL_PLATFORM_SYSTEM}/backend/*.cpp)
list(FILTER TAVREL_PLATFORM_BACKEND_SOURCES EXCLUDE REGEX
     "/(x11_[a-z]+|sound_server_(probe|none)|jack_(server|none))\\.cpp$")

if(TAVREL_X11)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  # The window scaled by the X server: RENDER and MIT-SHM.
  pkg_check_modules(XRENDER REQUIRED IMPORTED_TARGET xrender)
  pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
  list(APPEND TAVREL_PLATFORM_BACKEND_SOURCES ${platform}/sdl/x11_errors.cpp
       ${platform}/sdl/x11_image.cpp ${platform}/sdl/x11_scaled.cpp
       ${platform}/sdl/x11_wait.cpp)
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
