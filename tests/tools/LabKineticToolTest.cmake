# One case of the tests of "zorvo-lab kinetic": TOOL (zorvo-lab) and CASE come from the command
# line.
include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# The runs start a GUI application on the offscreen platform, whose screen is never freed.
if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:fast_unwind_on_malloc=0")
else()
    set(ENV{ASAN_OPTIONS} "fast_unwind_on_malloc=0")
endif()
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/offscreen-leaks.supp")

if(CASE STREQUAL "lab-kinetic-runs")
    # The flick stops exactly at the far end, the spring snaps onto the start, the eased scroll
    # lands on its target, and the choice bar rises inside its panel.
    expect_success(kinetic)
    expect_lines(
        "flick: stopped at 1120 after [0-9]+ steps"
        "spring: held at -55, released"
        "spring: snapped to 0 after [0-9]+ steps"
        "  176 ms: position 500 velocity 0"
        "scroll: ended at 500 \\(target 500\\)"
        "peekaboo: level 0 y 60 opacity 0"
        "peekaboo: level 0.5 y 30 opacity 0.96875"
        "peekaboo: level 1 y 0 opacity 1")
    # A slow flick on a wide content stops short of the end.
    expect_success(kinetic --content 100000 --velocity 0.5 --frame 20)
    expect_lines("flick: stopped at [0-9.]+ after [0-9]+ steps")
    if(run_out MATCHES "flick: stopped at 99520 ")
        message(FATAL_ERROR "a slow flick reached the far end:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-kinetic-bad-number")
    expect_failure("--frame takes a number from 1 to 10000, not '0'" kinetic --frame 0)
    expect_failure("--velocity takes a number from -1000 to 1000, not 'fast'" kinetic --velocity fast)
    expect_failure("unknown or incomplete option '--view'" kinetic --view)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
