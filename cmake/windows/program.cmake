# tavrel.exe on Windows: a GUI-subsystem program (the Start menu opens no
# console for it; src/platform/windows/console.cpp attaches to the console
# of the command prompt that started it), with the program's icon made at
# build time from data/icons/tavrel-48.png by ImageMagick.
find_program(TAVREL_CONVERT NAMES convert-im6.q16 convert REQUIRED)
set(icon ${CMAKE_BINARY_DIR}/generated/tavrel.ico)
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TAVREL_CONVERT} ${CMAKE_SOURCE_DIR}/data/icons/tavrel-48.png
          -define icon:auto-resize=48,32,16 ${icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/icons/tavrel-48.png
  COMMENT "Making the program's icon")
set(resource ${CMAKE_BINARY_DIR}/generated/tavrel.rc)
file(WRITE ${resource} "1 ICON \"${icon}\"\n")
set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${icon})
target_sources(tavrel PRIVATE ${resource})
set_target_properties(tavrel PROPERTIES WIN32_EXECUTABLE ON)
unset(icon)
unset(resource)

# The Windows build's own benchmark: the first frame under wine
# (bench/windows.sh).
add_executable(bench_windows_first_frame ${CMAKE_SOURCE_DIR}/bench/windows/first_frame.cpp)
target_link_libraries(bench_windows_first_frame PRIVATE tavrel_backends)
