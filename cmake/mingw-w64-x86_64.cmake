# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PX_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PX_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PX_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${PX_MINGW_HOST}-windres)
set(CMAKE_ASM_COMPILER ${PX_MINGW_HOST}-gcc-posix)

# Libraries and headers come from the cross root and the prefixes given in
# CMAKE_PREFIX_PATH (or PX719_WINDOWS_PREFIX in the environment, which also
# reaches CMake's test projects) only, never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PX_MINGW_HOST} ${CMAKE_PREFIX_PATH} $ENV{PX719_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
