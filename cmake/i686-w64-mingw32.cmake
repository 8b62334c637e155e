# The Windows build: 32-bit Windows DLLs cross-built with the mingw-w64 i686 toolchain,
# its test programs run under wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
# The tools and tests use the -posix compilers (the win32 thread model has no
# std::thread). The deliverables of the package are built apart with the -win32
# compilers of the same version (OMBRIX_MINGW_THREADS=win32, cmake/package.cmake):
# they start no thread, and so carry no winpthreads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OMBRIX_MINGW_THREADS posix CACHE STRING "the thread model of the mingw-w64 compilers: posix or win32")
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${OMBRIX_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${OMBRIX_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_DLLTOOL i686-w64-mingw32-dlltool)
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump)
set(CMAKE_OBJCOPY i686-w64-mingw32-objcopy)
set(CMAKE_NM i686-w64-mingw32-nm)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test program runs through wine, in the prefix the test fixture prepares.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine/run.sh)
