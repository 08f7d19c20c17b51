# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads variant,
# so that std::thread and the other standard threads work):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-windows -j2
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVOR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVOR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
