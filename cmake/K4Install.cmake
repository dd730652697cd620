# What `cmake --install` puts under the prefix (GNUInstallDirs), the CMake package
# VekK4 (find_package(VekK4): VekK4::VekK4Comm, VekK4::XVekK4), the pkg-config file of
# the C library, man pages, bash completions, the desktop files of k4tool and the udev
# rule example. The Debian packages (debian/) are made from these same rules.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(K4_PACKAGE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VekK4)
set(K4_XVEKK4_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/XVekK4)
# K4_DOC_DIR and K4_MODULE_DIR: cmake/K4InstallLayout.cmake.
# Debian's directory of Python modules that are not tied to one interpreter version.
set(K4_PYTHON_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages CACHE STRING
    "Where the Python package xvekk4 is installed, relative to the prefix")

# ---- Libraries and their public headers.
target_include_directories(VekK4Comm INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(XVekK4 INTERFACE $<INSTALL_INTERFACE:${K4_XVEKK4_INCLUDE_DIR}>)
install(TARGETS VekK4Comm EXPORT VekK4CommTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(TARGETS XVekK4 EXPORT XVekK4Targets LIBRARY DESTINATION ${K4_MODULE_DIR} COMPONENT runtime)
# The control's windows, which the module loads from beside itself.
install(TARGETS XVekK4Ui LIBRARY DESTINATION ${K4_MODULE_DIR} COMPONENT runtime)
install(FILES comm/VekK4Comm.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES module/XVekK4Module.h module/ClassFactory.h DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/module
        COMPONENT development)
file(GLOB k4_automation_headers ${PROJECT_SOURCE_DIR}/platform/automation/*.h)
install(FILES ${k4_automation_headers} DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/platform/automation
        COMPONENT development)
install(FILES platform/text/TextKind.h DESTINATION ${K4_XVEKK4_INCLUDE_DIR}/platform/text
        COMPONENT development)

# ---- Programs: they find the libraries relative to themselves, wherever the prefix lies.
# "$ORIGIN/" followed by the way from the installed directory `from` to `to`.
function(k4_origin_path variable from to)
    file(RELATIVE_PATH way /prefix/${from} /prefix/${to})
    set(${variable} "$ORIGIN/${way}" PARENT_SCOPE)
endfunction()
k4_origin_path(k4_program_lib_path ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
k4_origin_path(k4_program_module_path ${CMAKE_INSTALL_BINDIR} ${K4_MODULE_DIR})
k4_origin_path(k4_module_lib_path ${K4_MODULE_DIR} ${CMAKE_INSTALL_LIBDIR})
set(k4_programs k4ctl k4sim k4ports k4tool k4regsvr)
# The one-line description of each program in its man page.
set(k4ctl_summary "call the properties and methods of the RM-K4 camera control")
set(k4sim_summary "simulate an RM-K4 series camera on a pseudo-terminal")
set(k4ports_summary "show what COM1..COM16 name and who holds them")
set(k4tool_summary "adjust RM-K4 series cameras: the operator's program")
set(k4regsvr_summary "register or unregister the XVekK4 control module")
foreach(program IN LISTS k4_programs)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES
            INSTALL_RPATH "${k4_program_lib_path};${k4_program_module_path}")
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    endif()
endforeach()
# The module finds VekK4Comm in the library directory, or beside it where both lie
# together (a wheel of the Python package).
set_target_properties(XVekK4 PROPERTIES INSTALL_RPATH "${k4_module_lib_path};$ORIGIN")

# ---- The Python package.
if(TARGET _xvekk4)
    # The control module where the install rules put it, and the libraries beside each
    # other in the library directory, as a wheel holds them.
    k4_origin_path(k4_python_module_path ${K4_PYTHON_INSTALL_DIR}/xvekk4 ${K4_MODULE_DIR})
    k4_origin_path(k4_python_lib_path ${K4_PYTHON_INSTALL_DIR}/xvekk4 ${CMAKE_INSTALL_LIBDIR})
    set_target_properties(_xvekk4 PROPERTIES
        INSTALL_RPATH "${k4_python_module_path};${k4_python_lib_path}")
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
# Two sets of targets, as the two libraries may be installed apart: VekK4Comm with its
# header, XVekK4 with the programs.
install(EXPORT VekK4CommTargets NAMESPACE VekK4:: DESTINATION ${K4_PACKAGE_CMAKE_DIR}
        COMPONENT development)
install(EXPORT XVekK4Targets NAMESPACE VekK4:: DESTINATION ${K4_PACKAGE_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(dist/cmake/VekK4Config.cmake.in
    ${PROJECT_BINARY_DIR}/VekK4Config.cmake INSTALL_DESTINATION ${K4_PACKAGE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VekK4ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VekK4Config.cmake ${PROJECT_BINARY_DIR}/VekK4ConfigVersion.cmake
        DESTINATION ${K4_PACKAGE_CMAKE_DIR} COMPONENT development)
# Relocatable: the prefix is found from where the file lies. The compiler searches the
# system's include directory anyway, and naming it with -I would reorder it.
file(RELATIVE_PATH K4_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
if(CMAKE_INSTALL_FULL_INCLUDEDIR STREQUAL "/usr/include")
    set(K4_PKGCONFIG_CFLAGS "")
else()
    set(K4_PKGCONFIG_CFLAGS "-I\${includedir}")
endif()
configure_file(dist/pkgconfig/vekk4comm.pc.in ${PROJECT_BINARY_DIR}/vekk4comm.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vekk4comm.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# ---- Man pages, made by help2man from each program's --help, so that they never drift
# from the programs; dist/man/common.h2m adds the port directory, the profile and the
# trace, and dist/man/<program>.h2m what else --help does not carry. The pages are
# reproducible: the programs run in an empty environment of their own (nothing of the
# build machine's user, no display), the version line is given rather than taken from
# --version (k4ctl's names the module's path), and the date is SOURCE_DATE_EPOCH's when
# the build sets it. What a program says on standard error stays out of its page.
find_program(K4_HELP2MAN help2man)
find_program(K4_ENV env)
if(K4_HELP2MAN AND K4_ENV)
    set(k4_man_home ${PROJECT_BINARY_DIR}/man/home)
    set(k4_man_environment PATH=/usr/bin:/bin LC_ALL=C.UTF-8 HOME=${k4_man_home}
        XDG_CONFIG_HOME=${k4_man_home}/config
        VEKK4_PORTS=${k4_man_home}/ports QT_QPA_PLATFORM=offscreen)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        list(APPEND k4_man_environment SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH})
    endif()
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
            COMMAND ${CMAKE_COMMAND} -E make_directory ${k4_man_home}/ports
            COMMAND ${K4_ENV} -i ${k4_man_environment}
                    ${K4_HELP2MAN} --no-info --section=1 "--name=${${program}_summary}"
                    "--version-string=${program} ${PROJECT_VERSION}"
                    ${include_options} --output=${page} $<TARGET_FILE:${program}>
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/dist/man/common.h2m ${include_file}
            COMMENT "Man page of ${program}" VERBATIM)
        list(APPEND k4_man_pages ${page})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${k4_man_pages})
    install(FILES ${k4_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

# ---- Bash completion of every program's options, and of the control's property and
# method names for k4ctl, made from the programs' own --help and --describe.
find_program(K4_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(K4_PYTHON3)
    set(k4_completion_tool ${PROJECT_SOURCE_DIR}/dist/completion/make_completion.py)
    set(k4_completion_common ${PROJECT_SOURCE_DIR}/dist/completion/vekk4.bash)
    foreach(program IN LISTS k4_programs)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(completion ${PROJECT_BINARY_DIR}/completion/${program})
        set(describe)
        if(program STREQUAL "k4ctl")
            set(describe --describe)
        endif()
        add_custom_command(OUTPUT ${completion}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completion
            COMMAND ${K4_PYTHON3} ${k4_completion_tool} $<TARGET_FILE:${program}>
                    ${k4_completion_common} ${completion} ${describe}
            DEPENDS ${program} ${k4_completion_tool} ${k4_completion_common}
            COMMENT "Bash completion of ${program}" VERBATIM)
        list(APPEND k4_completions ${completion})
    endforeach()
    add_custom_target(bash_completions ALL DEPENDS ${k4_completions})
    install(FILES ${k4_completions} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            COMPONENT runtime)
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

# ---- Archives of the installed tree (cpack in the build directory). The Debian packages
# are made by debhelper from debian/, not by CPack.
set(CPACK_PACKAGE_NAME vekk4)
set(CPACK_PACKAGE_VENDOR "VekK4")
set(CPACK_PACKAGE_CONTACT "RM-K4 camera software maintainers <maintainers@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control software for RM-K4 series industrial cameras")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ)
include(CPack)
