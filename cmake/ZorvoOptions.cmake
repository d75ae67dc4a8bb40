# Compiler settings shared by every target of the project.

set(ZORVO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
option(ZORVO_WERROR "Treat compiler warnings as errors" OFF)

add_library(zorvo-options INTERFACE)
target_compile_options(zorvo-options INTERFACE -Wall -Wextra)
if(ZORVO_WERROR)
    target_compile_options(zorvo-options INTERFACE -Werror)
endif()

# The fuzz build (tests/fuzz): clang, every library with libFuzzer's coverage, and no other test.
option(ZORVO_FUZZ "Build the libFuzzer targets of tests/fuzz instead of the tests (clang)" OFF)
if(ZORVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZORVO_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    target_compile_options(zorvo-options INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(ZORVO_SANITIZE)
    set(ZORVO_SANITIZE_FLAGS -fsanitize=${ZORVO_SANITIZE} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(zorvo-options INTERFACE ${ZORVO_SANITIZE_FLAGS})
    target_link_options(zorvo-options INTERFACE ${ZORVO_SANITIZE_FLAGS})
endif()

# Every source folder of a library is globbed, so that adding a file needs no list edit.
function(zorvo_glob_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND result ${found})
    endforeach()
    list(SORT result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()
