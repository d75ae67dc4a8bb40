# Helpers of the scripts that run a tool (TOOL: zorvo-data or zorvo-lab) in a test case.

# Runs the tool; the outcome lands in run_result, run_out (stdout) and run_output (stdout, then
# stderr).
macro(run)
    execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE run_result OUTPUT_VARIABLE run_out
        ERROR_VARIABLE run_err)
    set(run_output "${run_out}${run_err}")
endmacro()

macro(expect_success)
    run(${ARGN})
    if(NOT run_result EQUAL 0)
        message(FATAL_ERROR "zorvo-data ${ARGN} failed:\n${run_output}")
    endif()
endmacro()

# The run must fail with the pattern in its output.
macro(expect_failure pattern)
    run(${ARGN})
    if(run_result EQUAL 0)
        message(FATAL_ERROR "zorvo-data ${ARGN} succeeded; expected a failure")
    endif()
    if(NOT run_output MATCHES "${pattern}")
        message(FATAL_ERROR "expected '${pattern}' in:\n${run_output}")
    endif()
endmacro()

# Every line (a pattern) must stand as a whole line of the last run's stdout.
function(expect_lines)
    foreach(line IN LISTS ARGN)
        if(NOT run_out MATCHES "(^|\n)${line}\n")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
endfunction()
