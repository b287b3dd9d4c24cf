# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads), run under wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-toolchain.cmake
#
# The static libraries and the header-only libraries live in one prefix made by
# scripts/install-windows-deps (default /opt/kelo-mingw; KELO_MINGW_PREFIX, as a cache
# entry or in the environment, points elsewhere). Nothing is taken from /usr/include.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELO_MINGW_TRIPLET}-windres)

if(NOT KELO_MINGW_PREFIX)
  if(DEFINED ENV{KELO_MINGW_PREFIX})
    set(KELO_MINGW_PREFIX "$ENV{KELO_MINGW_PREFIX}")
  else()
    set(KELO_MINGW_PREFIX /opt/kelo-mingw)
  endif()
endif()
set(KELO_MINGW_PREFIX "${KELO_MINGW_PREFIX}" CACHE PATH "Prefix of the static mingw-w64 libraries")
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELO_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KELO_MINGW_TRIPLET} ${KELO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian ships zlib for mingw both as a DLL import library and as a static one.
set(ZLIB_LIBRARY /usr/${KELO_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "Static zlib")
set(ZLIB_INCLUDE_DIR /usr/${KELO_MINGW_TRIPLET}/include CACHE PATH "zlib headers")

# pkg-config must see the prefix's .pc files and none of the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "${KELO_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Self-contained executables: no libstdc++, libgcc or winpthread DLLs to carry around.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests, and gtest_discover_tests, run the programs through wine.
find_program(KELO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KELO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELO_WINE})
endif()
