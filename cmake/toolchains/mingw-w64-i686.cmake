# 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix): the DLLs that
# 32-bit host programs load.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(K4_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
