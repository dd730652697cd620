# Shared part of the mingw-w64 toolchains: Debian's cross compilers with the posix
# thread model (the win32 model has no std::mutex in GCC 12), and the GCC, C++ and
# thread runtimes linked statically, so that the DLLs and programs need only system
# DLLs. The including file sets K4_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${K4_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${K4_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${K4_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${K4_MINGW_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${K4_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# Release programs and DLLs without their symbol tables.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
