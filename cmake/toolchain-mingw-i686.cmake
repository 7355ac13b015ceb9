# Cross build for 32-bit Windows with Debian's mingw-w64 (i686).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
# The posix-thread variant of the compiler is used because its libstdc++ has
# std::thread and std::mutex. Everything is linked statically, so the .exe
# files need no DLL beside them, under Wine or on a real system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SAVEEDIT_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SAVEEDIT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SAVEEDIT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SAVEEDIT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SAVEEDIT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The wide (UTF-16) Win32 API everywhere; Windows 7 is the oldest system
# whose calls are used. min/max stay the standard library's.
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601 -DNOMINMAX")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601 -DNOMINMAX")
# libgcc, libstdc++ and winpthread inside each executable. A program whose
# entry point is wWinMain or wmain adds -municode on its own target.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
