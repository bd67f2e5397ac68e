# Cross-compiling for Windows x64 with Debian's MinGW-w64 (POSIX threading
# model: std::thread, std::mutex and std::filesystem through winpthreads).
# The third-party libraries come from scripts/windows-deps, whose static prefix
# is passed as ORVANE_WIN_PREFIX (scripts/build windows does that).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLE}-windres)
if(NOT ORVANE_WIN_PREFIX AND DEFINED ENV{ORVANE_WIN_PREFIX})
  set(ORVANE_WIN_PREFIX $ENV{ORVANE_WIN_PREFIX})
endif()
set(ORVANE_WIN_PREFIX "${ORVANE_WIN_PREFIX}" CACHE PATH "cross-built third-party libraries")
if(NOT ORVANE_WIN_PREFIX)
  message(FATAL_ERROR "ORVANE_WIN_PREFIX is not set: run scripts/windows-deps, or build with scripts/build windows")
endif()
# try_compile projects see only their own cache: hand the prefix down.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${ORVANE_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must see only the cross-built .pc files.
set(ENV{PKG_CONFIG_LIBDIR} ${ORVANE_WIN_PREFIX}/lib/pkgconfig:/usr/${MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Programs built here run under wine (try_run, tests).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# One self-contained .exe: no libstdc++/libgcc/winpthread DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Static archives first (libpthread.a, not the winpthread import library), matching -static.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
