# What `cmake --install` puts under the prefix (GNUInstallDirs), the CMake package
# VekK4 (find_package(VekK4): VekK4::VekK4Comm, VekK4::XVekK4), the pkg-config file of
# the C library, man pages, the desktop files of k4tool, the udev rule example, and the
# Debian package (cpack -G DEB).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(K4_PACKAGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VekK4)
# The manual (which k4tool finds here, relative to itself), its pictures and examples.
set(K4_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vekk4)
set(K4_XVEKK4_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/XVekK4)
# Debian's directory of Python modules that are not tied to one interpreter version.
set(K4_PYTHON_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages CACHE STRING
    "Where the Python package xvekk4 is installed, relative to the prefix")

# ---- Libraries and their public headers.
target_include_directories(VekK4Comm INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(XVekK4 INTERFACE $<INSTALL_INTERFACE:${K4_XVEKK4_INCLUDE_DIR}>)
install(TARGETS VekK4Comm XVekK4 EXPORT VekK4Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
# The control's windows, which the module loads from beside itself.
install(TARGETS XVekK4Ui LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(FILES comm/VekK4Comm.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES module/XVekK4Module.h module/ClassFactory.h DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/module
        COMPONENT development)
file(GLOB k4_automation_headers ${PROJECT_SOURCE_DIR}/platform/automation/*.h)
install(FILES ${k4_automation_headers} DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/platform/automation
        COMPONENT development)
install(FILES platform/text/TextKind.h DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/platform/text
        COMPONENT development)

# ---- Programs: they find the libraries beside them, wherever the prefix lies.
set(k4_programs k4ctl k4sim k4ports k4tool k4regsvr)
# The one-line description of each program in its man page.
set(k4ctl_summary "call the properties and methods of the RM-K4 camera control")
set(k4sim_summary "simulate an RM-K4 series camera on a pseudo-terminal")
set(k4ports_summary "show what COM1..COM16 name and who holds them")
set(k4tool_summary "adjust RM-K4 series cameras: the operator's program")
set(k4regsvr_summary "register or unregister the XVekK4 control module")
foreach(program IN LISTS k4_programs)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    endif()
endforeach()
set_target_properties(XVekK4 PROPERTIES INSTALL_RPATH "$ORIGIN")

# ---- The Python package.
if(TARGET _xvekk4)
    set_target_properties(_xvekk4 PROPERTIES INSTALL_RPATH "$ORIGIN/../../..")
    install(TARGETS _xvekk4 LIBRARY DESTINATION ${K4_PYTHON_INSTALL_DIR}/xvekk4 COMPONENT runtime)
    install(FILES hosts/python/xvekk4/__init__.py DESTINATION ${K4_PYTHON_INSTALL_DIR}/xvekk4
            COMPONENT runtime)
    install(FILES $<TARGET_FILE_DIR:_xvekk4>/__init__.pyi $<TARGET_FILE_DIR:_xvekk4>/py.typed
            DESTINATION ${K4_PYTHON_INSTALL_DIR}/xvekk4 COMPONENT runtime)
    # What the wheel of `pip install .` holds (hosts/python/packaging): the package, and
    # the libraries it links as the wheel's data in <prefix>/lib, where the extension's
    # run path finds them from lib/python3.X/site-packages/xvekk4. Not part of a normal
    # install.
    install(TARGETS _xvekk4 LIBRARY DESTINATION package/xvekk4 COMPONENT python-wheel
            EXCLUDE_FROM_ALL)
    install(FILES hosts/python/xvekk4/__init__.py $<TARGET_FILE_DIR:_xvekk4>/__init__.pyi
                  $<TARGET_FILE_DIR:_xvekk4>/py.typed
            DESTINATION package/xvekk4 COMPONENT python-wheel EXCLUDE_FROM_ALL)
    install(TARGETS VekK4Comm XVekK4 LIBRARY DESTINATION data/lib NAMELINK_SKIP
            COMPONENT python-wheel EXCLUDE_FROM_ALL)
endif()

# ---- CMake package and pkg-config.
install(EXPORT VekK4Targets NAMESPACE VekK4:: DESTINATION ${K4_PACKAGE_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(dist/cmake/VekK4Config.cmake.in
    ${PROJECT_BINARY_DIR}/VekK4Config.cmake INSTALL_DESTINATION ${K4_PACKAGE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VekK4ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VekK4Config.cmake ${PROJECT_BINARY_DIR}/VekK4ConfigVersion.cmake
        DESTINATION ${K4_PACKAGE_CMAKE_DIR} COMPONENT development)
# Relocatable: the prefix is found from where the file lies.
file(RELATIVE_PATH K4_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(dist/pkgconfig/vekk4comm.pc.in ${PROJECT_BINARY_DIR}/vekk4comm.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vekk4comm.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# ---- Man pages, made by help2man from each program's --help and --version, so that
# they never drift from the programs; dist/man/common.h2m adds the port directory, the
# profile and the trace, and dist/man/<program>.h2m what else --help does not carry.
find_program(K4_HELP2MAN help2man)
if(K4_HELP2MAN)
    foreach(program IN LISTS k4_programs)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
        set(include_file ${PROJECT_SOURCE_DIR}/dist/man/${program}.h2m)
        set(include_options --include=${PROJECT_SOURCE_DIR}/dist/man/common.h2m)
        if(EXISTS ${include_file})
            list(APPEND include_options --include=${include_file})
        else()
            set(include_file)
        endif()
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    ${K4_HELP2MAN} --no-info --no-discard-stderr --section=1
                    "--name=${${program}_summary}"
                    ${include_options} --output=${page} $<TARGET_FILE:${program}>
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/dist/man/common.h2m ${include_file}
            COMMENT "Man page of ${program}" VERBATIM)
        list(APPEND k4_man_pages ${page})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${k4_man_pages})
    install(FILES ${k4_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

# ---- Desktop integration of k4tool and the udev rule example.
set(K4_APP_ID com.example.vekk4.k4tool)
if(TARGET k4tool)
    install(FILES dist/linux/${K4_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT runtime)
    install(FILES dist/linux/${K4_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            COMPONENT runtime)
    install(FILES dist/linux/${K4_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
endif()
install(FILES dist/linux/70-vekk4-serial.rules DESTINATION ${K4_DOC_DIR}/examples
        COMPONENT runtime)
install(DIRECTORY docs/manual docs/screenshots DESTINATION ${K4_DOC_DIR} COMPONENT runtime)

# ---- The Debian package: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME vekk4)
set(CPACK_PACKAGE_VENDOR "VekK4")
set(CPACK_PACKAGE_CONTACT "RM-K4 camera software maintainers <maintainers@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control software for RM-K4 series industrial cameras")
set(CPACK_PACKAGE_DESCRIPTION
    "The serial link library VekK4Comm, the camera control module XVekK4 with its tool "
    "windows, the command-line host k4ctl, the operator's program k4tool, the camera "
    "simulator k4sim and the Python package xvekk4.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The runtime dependencies (Qt 6, the C++ runtime, ...) from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
include(CPack)
