# Runs one fuzz target for a test (CMakeLists.txt). From the command line: MODE (fuzz,
# regressions or planted), TARGET, READER, RUNS, MAX_LEN, SEED, SEEDS (the seed corpus),
# REGRESSIONS (the reproducers) and WORK (a scratch folder, made anew). The environment variables
# ZORVO_FUZZ_RUNS and ZORVO_FUZZ_SEED replace RUNS and SEED.
#
# The target's temporary folders (TMPDIR) go into a folder of their own, removed after the run,
# so that a run that ends in a finding leaves nothing behind: in memory where there is a tmpfs,
# as the targets commit files with a sync each. New inputs go into WORK/corpus, findings into
# WORK/findings.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
get_filename_component(test ${WORK} NAME)
string(RANDOM LENGTH 8 tag)
if(IS_DIRECTORY /dev/shm)
    set(tmp /dev/shm/zorvo-${test}-${tag})
else()
    set(tmp ${WORK}/tmp)
endif()
file(MAKE_DIRECTORY ${tmp})
if(DEFINED ENV{ZORVO_FUZZ_RUNS})
    set(RUNS $ENV{ZORVO_FUZZ_RUNS})
endif()
if(DEFINED ENV{ZORVO_FUZZ_SEED})
    set(SEED $ENV{ZORVO_FUZZ_SEED})
endif()
set(log ${WORK}/libfuzzer.log)
set(options -rss_limit_mb=2048 -timeout=30 -artifact_prefix=${WORK}/findings/)

function(show_log)
    file(READ ${log} text)
    string(LENGTH "${text}" length)
    if(length GREATER 20000)
        math(EXPR start "${length} - 20000")
        string(SUBSTRING "${text}" ${start} -1 text)
    endif()
    message("${text}")
endfunction()

if(MODE STREQUAL "regressions")
    file(GLOB reproducers LIST_DIRECTORIES false ${REGRESSIONS}/*)
    list(FILTER reproducers EXCLUDE REGEX "/README[^/]*$")
    list(LENGTH reproducers count)
    if(count EQUAL 0)
        file(REMOVE_RECURSE ${tmp})
        message(STATUS "${READER}: no reproducers in ${REGRESSIONS}")
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${tmp}
            ${TARGET} ${options} ${reproducers}
        RESULT_VARIABLE result OUTPUT_FILE ${log} ERROR_FILE ${log})
    file(REMOVE_RECURSE ${tmp})
    if(NOT result EQUAL 0)
        show_log()
        message(FATAL_ERROR "${READER}: a reproducer of ${REGRESSIONS} fails again")
    endif()
    message(STATUS "${READER}: ${count} reproducers pass")
    return()
endif()

string(TIMESTAMP start "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${tmp}
        ${TARGET} ${options} -runs=${RUNS} -seed=${SEED} -max_len=${MAX_LEN}
        -print_final_stats=1 ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result OUTPUT_FILE ${log} ERROR_FILE ${log})
string(TIMESTAMP end "%s")
file(REMOVE_RECURSE ${tmp})
math(EXPR seconds "${end} - ${start}")
file(GLOB findings ${WORK}/findings/*)
file(STRINGS ${log} done REGEX "^Done [0-9]+ runs")

if(MODE STREQUAL "planted")
    if(result EQUAL 0 OR NOT findings)
        show_log()
        message(FATAL_ERROR "${READER}: the planted fault was not found in ${RUNS} inputs")
    endif()
    message(STATUS "${READER}: the planted fault was found (${seconds} s): ${findings}")
    return()
endif()

if(NOT result EQUAL 0 OR findings)
    show_log()
    message(FATAL_ERROR "${READER}: a finding, kept in ${WORK}/findings:\n  ${findings}\n"
        "Reproduce it with: ${TARGET} <file>. Once fixed, add it to ${REGRESSIONS}/ under a name "
        "that says what it found.")
endif()
message(STATUS "${READER}: ${done} with seed ${SEED} in ${seconds} s, no finding")
