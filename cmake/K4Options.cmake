# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(K4_WERROR)
    add_compile_options(-Werror)
endif()

if(K4_SANITIZE AND K4_TSAN)
    message(FATAL_ERROR "K4_SANITIZE and K4_TSAN cannot be combined")
endif()
if(K4_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Shared libraries resolve every symbol when they are linked, except in the fuzz build:
# there clang's sanitizer and coverage runtimes come with the harness executable.
if(K4_BUILD_FUZZ)
    set(K4_SHARED_LINK_CHECK "")
else()
    set(K4_SHARED_LINK_CHECK -Wl,--no-undefined)
endif()
if(K4_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(K4_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "K4_BUILD_FUZZ needs clang (CXX=clang++)")
    endif()
    # Coverage and sanitizers in every library a harness links; each harness adds
    # -fsanitize=fuzzer for libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Each function and object in a section of its own, and the linker drops those that no
# program or library reaches: the hosts link the control's static parts for a few of
# their functions, and every page of code a program maps counts in its memory. Not in
# the instrumented builds, whose runtimes keep their own sections; not for PE images.
if(NOT WIN32 AND NOT K4_SANITIZE AND NOT K4_TSAN AND NOT K4_BUILD_FUZZ)
    add_compile_options(-ffunction-sections -fdata-sections)
    add_link_options(-Wl,--gc-sections)
endif()
