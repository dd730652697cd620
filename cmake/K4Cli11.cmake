# CLI11 (Debian libcli11-dev), header-only, for native and cross builds alike: its
# directory is put in the build tree alone, so that a cross compiler sees CLI11 and
# none of the build machine's other headers. A system include: its warnings are not ours.
find_path(K4_CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(k4_cli11_dir ${CMAKE_BINARY_DIR}/cli11)
file(MAKE_DIRECTORY ${k4_cli11_dir})
file(CREATE_LINK ${K4_CLI11_INCLUDE_DIR}/CLI ${k4_cli11_dir}/CLI SYMBOLIC)
add_library(k4cli11 INTERFACE)
target_include_directories(k4cli11 SYSTEM INTERFACE ${k4_cli11_dir})
