# One case of the tests of "zorvo-lab context": TOOL (zorvo-lab), CASE, DATA (the generated data
# folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/offscreen-leaks.supp")

# The engine is stopped before the channels it posts into, the global context goes last.
set(shutdown_lines
    "shut-down 7: deferred calls" "shut-down 8: engine" "shut-down 13: timers"
    "shut-down 14: message sink" "shut-down 15: global context" "global context: cleared")

if(CASE STREQUAL "lab-context-first-and-next")
    file(SHA256 ${DATA}/ZorvoConfig.ini factory_before)
    expect_success(context --data ${DATA} --user ${WORK}/user)
    expect_lines("configuration: factory copy" "ch: [0-9a-f]+" "languages: English \\(United States\\)"
        "engine: started" "keyboard panel: none" ${shutdown_lines})
    expect_success(context --data ${DATA} --user ${WORK}/user)
    expect_lines("configuration: user copy" "search path: [^\n]*/user/data/.[^\n]*/data/" ${shutdown_lines})
    if(run_out MATCHES "user data copy: [0-9]+ cleared")
        message(FATAL_ERROR "the second start cleared the user data:\n${run_out}")
    endif()
    file(SHA256 ${DATA}/ZorvoConfig.ini factory_after)
    if(NOT factory_before STREQUAL factory_after)
        message(FATAL_ERROR "the data folder's configuration was written")
    endif()
elseif(CASE STREQUAL "lab-context-factory-update")
    expect_success(context --data ${DATA} --user ${WORK}/user)
    expect_success(context --data ${DATA} --user ${WORK}/user --factory-update --work ${WORK}/new)
    expect_lines("configuration: factory copy" "user data copy: [1-9][0-9]* cleared"
        "kept: kb\\.idle\\.timeout=9000" "taken: choice\\.max\\.items=40"
        "set aside: ZorvoConfig\\.ini\\.old-[0-9]+-[0-9]+" "user database: kept" "engine: started"
        ${shutdown_lines})
    file(READ ${WORK}/new/user/ZorvoConfig.ini copy)
    if(NOT copy MATCHES "\nkb\\.idle\\.timeout=9000\n" OR NOT copy MATCHES "(^|\n)bh=zv-update\n")
        message(FATAL_ERROR "the user's value or the stamp was lost:\n${copy}")
    endif()
    # The next start finds nothing new.
    expect_success(context --data ${WORK}/new/data --user ${WORK}/new/user)
    expect_lines("configuration: user copy")
    if(run_out MATCHES "user data copy: [0-9]+ cleared|set aside")
        message(FATAL_ERROR "the next start changed the user's folders:\n${run_out}")
    endif()
elseif(CASE STREQUAL "lab-context-no-data")
    expect_failure("cannot be loaded" context --data ${WORK}/nothing --user ${WORK}/user)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
