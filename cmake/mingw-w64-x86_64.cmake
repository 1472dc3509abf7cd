# Windows binaries from Debian's MinGW-w64 cross compiler (g++-mingw-w64-x86-64-posix: its
# std::thread is the POSIX-thread model's), run by wine where CMake needs to run them:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# GoogleTest, built with this compiler, is installed outside the compiler's own root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The compiler's runtime linked in, so a program runs without its DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test discovery and CTest run the Windows programs through wine.
find_program(IDN_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(IDN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${IDN_WINE})
endif()
