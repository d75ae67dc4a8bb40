# One case of the tests of "zorvo-lab replay", "info", "words" and "help-text": TOOL, CASE, DATA (the
# generated data folder), SWIPE_DATA (the swipe keyboard's data folder) and WORK (a scratch
# folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# A swipe keyboard whose middle-row letters sit 30 pixels apart, and a swipe file over it.
function(write_swipes)
    file(WRITE ${WORK}/keyboard.json "{\"width\": 300, \"height\": 100, \"keys\": [
        {\"label\": \"a\", \"cx\": 15, \"cy\": 50}, {\"label\": \"s\", \"cx\": 45, \"cy\": 50},
        {\"label\": \"d\", \"cx\": 75, \"cy\": 50}, {\"label\": \"q\", \"cx\": 0, \"cy\": 0},
        {\"label\": \"z\", \"cx\": 30, \"cy\": 100}]}\n")
    file(WRITE ${WORK}/swipes.jsonl
        "{\"word\": \"sad\", \"points\": [[45,50,0],[30,50,40],[15,50,80],[45,50,120],[75,50,160]]}\n"
        "{\"word\": \"as\", \"points\": [[15,50,0],[45,50,30]]}\n"
        "{\"word\": \"not read\", \"points\": [[15,50,0],[45,50,30]]}\n")
endfunction()

if(CASE STREQUAL "lab-replay")
    write_swipes()
    expect_success(replay --data ${DATA} --user ${WORK}/user --first 2 ${WORK}/swipes.jsonl)
    foreach(line
            "trace 0 word sad: played 5 of 5 samples, max lateness [0-9]+ ms, candidates: none"
            "trace 1 word as: played 2 of 2 samples"
            "\n2 traces replayed")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    if(run_out MATCHES "not read")
        message(FATAL_ERROR "--first 2 replayed a third trace:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-replay-no-keyboard")
    write_swipes()
    file(REMOVE ${WORK}/keyboard.json)
    expect_failure("cannot read the swipe keyboard"
        replay --data ${DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    expect_failure("unknown argument '--fast'"
        replay --fast --data ${DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
elseif(CASE STREQUAL "lab-info-swipe")
    # The swipe folder loads its own main keyboard: the traces' 360 x 215 frame on the design grid.
    expect_success(info --data ${SWIPE_DATA} --user ${WORK}/user)
    foreach(line
            "languages: EnglishUS\n"
            "current language: EnglishUS \\(en-US\\), database \"EnglishUS\", [1-9][0-9]+ words"
            "main +EnglishUS-LS-Latin1 +34 keys \\(27 letters\\), 4 rows, image +360 x 215 +design 240 x 160"
            "main +EnglishUS-PT-Latin1 +34 keys \\(27 letters\\), 4 rows, image +360 x 215 +design 240 x 160"
            "number +Number-LS-Latin1 .* image +240 x 160")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "lab-help-text")
    # The generated English help page, read by the engine's help-text store.
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(help-text ${folders} JN)
    if(NOT run_out STREQUAL "The trace could not be searched. Please try again.\n")
        message(FATAL_ERROR "expected the section JN:\n${run_output}")
    endif()
    expect_success(help-text ${folders} s Deutsch)
    if(NOT run_out MATCHES "^The language Deutsch is not available")
        message(FATAL_ERROR "expected the section s with the name inserted:\n${run_output}")
    endif()
    expect_failure("no section 'Q9' in the help page" help-text ${folders} Q9)
    expect_failure("no section 'ABC'" help-text ${folders} ABC)
elseif(CASE STREQUAL "lab-help-text-missing")
    # A data folder without a help page.
    file(MAKE_DIRECTORY ${WORK}/data)
    file(COPY ${DATA}/languages.lst DESTINATION ${WORK}/data)
    expect_failure("cannot open the help page \"English.htm\""
        help-text --data ${WORK}/data --user ${WORK}/user JN)
elseif(CASE STREQUAL "lab-words")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(words ${folders} add zorvo the)
    foreach(line "add zorvo: 0 \\(added\\)" "add the: 3 \\(a word of the language database\\)")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # Committed: a second run finds it, and the enumeration of its first keys starts with it.
    expect_success(words ${folders} add zorvo)
    if(NOT run_out MATCHES "add zorvo: 4 \\(already a user word\\)")
        message(FATAL_ERROR "the word was not kept:\n${run_output}")
    endif()
    expect_success(enum ${folders} z o)
    if(NOT run_out MATCHES "^ +[0-9]+  zorvo +user ")
        message(FATAL_ERROR "the user word is not listed first:\n${run_output}")
    endif()
    expect_success(words ${folders} list zo)
    if(NOT run_out MATCHES "^zorvo\n1 user words")
        message(FATAL_ERROR "expected the listing of zorvo:\n${run_output}")
    endif()
    expect_success(words ${folders} delete zorvo zorvo)
    if(NOT run_out MATCHES "delete zorvo: 1 \\(deleted\\)\ndelete zorvo: 0 \\(not a user word\\)")
        message(FATAL_ERROR "expected one deletion:\n${run_output}")
    endif()
    expect_failure("give add WORD..., delete WORD... or list" words ${folders} add)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
