# The Windows package, vekk4-<version>-win64.zip or -win32.zip (cpack -G ZIP):
#   bin/      VekK4Comm.dll, k4ctl.exe, and the control module XVekK4.dll where built
#   lib/      libVekK4Comm.dll.a (MinGW), VekK4Comm.def, VekK4Comm.lib (MSVC)
#   include/  VekK4Comm.h
#   README-Windows.md
# The README's section "Windows", for integrators.
file(READ ${PROJECT_SOURCE_DIR}/README.md k4_readme)
string(FIND "${k4_readme}" "\n## Windows\n" k4_section_start)
if(k4_section_start EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"Windows\"")
endif()
math(EXPR k4_section_start "${k4_section_start} + 1")
string(SUBSTRING "${k4_readme}" ${k4_section_start} -1 k4_section)
string(FIND "${k4_section}" "\n## " k4_section_end)
string(SUBSTRING "${k4_section}" 0 ${k4_section_end} k4_section)
set(K4_WINDOWS_README ${CMAKE_BINARY_DIR}/README-Windows.md)
file(WRITE ${K4_WINDOWS_README} "${k4_section}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)

install(TARGETS VekK4Comm RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/comm/VekK4Comm.def ${K4_MSVC_IMPORT_LIBRARY}
        DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/comm/VekK4Comm.h DESTINATION include)
# The control module XVekK4.dll goes beside them where the build makes it.
foreach(target k4ctl XVekK4)
    if(TARGET ${target})
        install(TARGETS ${target} RUNTIME DESTINATION bin)
    endif()
endforeach()
install(FILES ${K4_WINDOWS_README} DESTINATION . RENAME README-Windows.md)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(k4_windows_architecture win64)
else()
    set(k4_windows_architecture win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vekk4)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vekk4-${PROJECT_VERSION}-${k4_windows_architecture})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
