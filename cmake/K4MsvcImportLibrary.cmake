# k4_add_msvc_import_library(<dll target> <def file>)
# The import library that MSVC's linker takes (<name>.lib, COFF short import format),
# made from the DLL's module definition file, beside the DLL. Its path goes into
# K4_MSVC_IMPORT_LIBRARY for the package.
find_program(K4_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16)
function(k4_add_msvc_import_library target def_file)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(machine i386:x86-64)
    else()
        set(machine i386)
    endif()
    set(library ${CMAKE_CURRENT_BINARY_DIR}/${target}.lib)
    if(K4_LLVM_DLLTOOL)
        set(command ${K4_LLVM_DLLTOOL} -m ${machine} -d ${def_file} -l ${library})
    else()
        set(command ${CMAKE_DLLTOOL} -m ${machine} -d ${def_file} -l ${library})
    endif()
    add_custom_command(OUTPUT ${library} COMMAND ${command} DEPENDS ${def_file}
                       COMMENT "Making the MSVC import library ${target}.lib" VERBATIM)
    add_custom_target(${target}_msvc_import ALL DEPENDS ${library})
    set(K4_MSVC_IMPORT_LIBRARY ${library} CACHE INTERNAL "The MSVC import library of ${target}")
endfunction()
