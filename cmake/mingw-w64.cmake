# Cross-building for 64-bit Windows with Debian's mingw-w64 (its POSIX
# threads flavour, for std::thread). TAVREL_WINDOWS_PREFIX is where
# scripts/build-windows put the cross-built libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(TAVREL_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAVREL_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# GCC 12 warns -Wrestrict inside std::string's insert when a literal is
# added in front of a temporary string (operator+(const char*, string&&)),
# its known false positive (GCC bug 105651, mended in GCC 13); the cross
# compiler inlines more of it than the native one and says so in ~18 places.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE cross_gcc_version)
if(cross_gcc_version VERSION_LESS 13)
  set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
endif()
unset(cross_gcc_version)
# Programs that run under wine without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# pkg-config finds only the cross-built libraries.
if(TAVREL_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR}
      ${TAVREL_WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
