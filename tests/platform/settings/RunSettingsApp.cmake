# zorvo-settings on the generated data and a fresh home: it lists the settings, writes one into
# the engine's settings file and one into the configuration (clamped), reads it back in a new
# run, and refuses what is no setting or no value, leaving the files as they were.
# usage: cmake -DAPP= -DPLUGIN= -DDATA= -DHOME= -DSUPPRESSIONS= -P RunSettingsApp.cmake
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
set(ENV{LSAN_OPTIONS} "suppressions=${SUPPRESSIONS}")
set(ENV{QT_QPA_PLATFORM} "offscreen")

# Runs the application with the words; sets out and err, fails unless it exits with expected.
function(run expected)
    execute_process(COMMAND "${APP}" --plugin "${PLUGIN}" --data "${DATA}" --home "${HOME}" ${ARGN}
        RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
    message(STATUS "zorvo-settings ${ARGN} -> ${code}\n${output}${errors}")
    if(NOT code STREQUAL "${expected}")
        message(FATAL_ERROR "zorvo-settings ${ARGN} exited ${code}, not ${expected}")
    endif()
    set(out "${output}" PARENT_SCOPE)
    set(err "${errors}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: no match of \"${pattern}\" in:\n${text}")
    endif()
endfunction()

# The one file of that name below the home.
function(find_file_below name variable)
    file(GLOB_RECURSE found "${HOME}/*/${name}")
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${count} files named ${name} below ${HOME}: ${found}")
    endif()
    set(${variable} "${found}" PARENT_SCOPE)
endfunction()

run(0 list)
expect_match("${out}" "(^|\n)0 autospace switch [01]\n" "list")
expect_match("${out}" "\n6 trace.pixels.max integer [0-9]+\n" "list")
expect_match("${out}" "\n7 trace.style choice [0-9]+ : [^\n]+ \\| [^\n]+\n" "list")
expect_match("${out}" "\n8 trace\\.[a-z]+\\.color choice [0-9]+ : [^\n]+\n" "list")
expect_match("${out}" "\n13 lang choice [0-9]+ : [^\n]+\n" "list")
expect_match("${out}" "\n16 distribution text DO NOT DISTRIBUTE\n" "list")
if(out MATCHES "(^|\n)5 ")
    message(FATAL_ERROR "id 5 is listed")
endif()

run(0 set 0 0)
expect_match("${out}" "^0 autospace switch 0\n$" "set 0 0")
find_file_below(settings.ini engineSettings)
file(READ "${engineSettings}" text)
expect_match("${text}" "AutoSpaceFlag = 0" "${engineSettings}")

run(0 set 6 5000)
expect_match("${out}" "^6 trace.pixels.max integer 1000\n$" "set 6 5000")
find_file_below(ZorvoConfig.ini config)
file(READ "${config}" text)
expect_match("${text}" "trace.pixels.max=1000" "${config}")

run(0 get 6)
expect_match("${out}" "^6 trace.pixels.max integer 1000\n$" "get 6")

file(READ "${engineSettings}" engineBefore)
file(READ "${config}" configBefore)
foreach(refused "99;1" "5;1" "14;1" "x;1" "0;on" "7;99" "13;-1")
    run(2 set ${refused})
    list(GET refused 0 id)
    expect_match("${err}" "${id}" "set ${refused}")
endforeach()
run(2 get 99)
run(2 frobnicate)
file(READ "${engineSettings}" engineAfter)
file(READ "${config}" configAfter)
if(NOT engineAfter STREQUAL engineBefore OR NOT configAfter STREQUAL configBefore)
    message(FATAL_ERROR "a refused command changed the settings files")
endif()

# The page: the two panels and the about row by default, the trace panel once the user's
# configuration asks for it.
run(0 page --out "${HOME}/page.png")
expect_match("${out}" "^group: [^\n]+\ngroup: [^\n]+\nbutton: [^\n]+\n$" "page")
if(NOT EXISTS "${HOME}/page.png")
    message(FATAL_ERROR "page wrote no ${HOME}/page.png")
endif()
file(APPEND "${config}" "settings.show.tracepath=1\n")
run(0 page --out "${HOME}/page-trace.png" --width 600)
expect_match("${out}" "^group: [^\n]+\ngroup: [^\n]+\ngroup: Finger Trace\nbutton: [^\n]+\n$" "page")
run(2 page --out "${HOME}/small.png" --width 20)
