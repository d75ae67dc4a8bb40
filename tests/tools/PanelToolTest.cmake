# One case of the tests of zorvo-panel: TOOL, CASE, DATA (the generated data folder) and WORK (a
# scratch folder) come from the command line. The expected lines of a run stand joined by "|".
cmake_policy(SET CMP0007 NEW)  # a run without options is an empty element of the list
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# The panel starts a GUI application on the offscreen platform, whose screen is never freed.
if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:fast_unwind_on_malloc=0")
else()
    set(ENV{ASAN_OPTIONS} "fast_unwind_on_malloc=0")
endif()
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/offscreen-leaks.supp")

if(CASE STREQUAL "panel-generated")
    # The portrait keyboard of 480 x 320 under a top panel of 68 (the shown choice bar); the
    # frame of 8 around it all, the wings of 40 beside the keyboard; without them the keyboard
    # alone sets the width.
    set(runs
        "--frame --wings --choices hello,help,hell"
        ""
        "--wings")
    set(expected
        "panel 576x396|top 0,0 576x68|keyboard 48,68 480x320|wing 8,68 40x320|wing 528,68 40x320|frame 8"
        "panel 480x388|top 0,0 480x68|keyboard 0,68 480x320|frame 0"
        "panel 560x388|top 0,0 560x68|keyboard 40,68 480x320|wing 0,68 40x320|wing 520,68 40x320|frame 0")
    foreach(i RANGE 2)
        list(GET runs ${i} flags)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(GET expected ${i} lines)
        set(out ${WORK}/panel-${i}.png)
        expect_success(--data ${DATA} --user ${WORK}/user-${i} --out ${out} ${flags})
        string(REPLACE "|" "\n" wanted "${lines}")
        if(NOT run_out STREQUAL "${wanted}\n")
            message(FATAL_ERROR "run ${i} printed:\n${run_out}\nexpected:\n${wanted}\n")
        endif()
        file(READ ${out} signature LIMIT 8 HEX)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            message(FATAL_ERROR "${out} is no PNG (${signature})")
        endif()
    endforeach()
elseif(CASE STREQUAL "panel-bad-arguments")
    # Usage on stderr and exit 2, nothing written.
    foreach(args
            "--data;${DATA};--user;${WORK}/user"
            "--data;${DATA};--user;${WORK}/user;--out;${WORK}/p.png;--colour;red"
            "--data;${DATA};--user;${WORK}/user;--out")
        run(${args})
        if(NOT run_result EQUAL 2 OR NOT run_err MATCHES "^usage: zorvo-panel --data DIR")
            message(FATAL_ERROR "zorvo-panel ${args} gave ${run_result}:\n${run_output}")
        endif()
    endforeach()
    if(EXISTS ${WORK}/p.png)
        message(FATAL_ERROR "a PNG was written after bad arguments")
    endif()
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
