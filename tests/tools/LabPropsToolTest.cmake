# One case of the tests of "zorvo-lab props": TOOL (zorvo-lab), CASE, DATA (the generated data
# folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

function(expect_setting key value)
    file(STRINGS ${WORK}/user/settings.ini lines REGEX "^${key} = ")
    if(NOT lines STREQUAL "${key} = ${value}")
        message(FATAL_ERROR "expected '${key} = ${value}' in settings.ini, found '${lines}'")
    endif()
endfunction()

if(CASE STREQUAL "lab-props-set-load-clamp")
    # A value beyond the range is clamped, and the save timer writes it.
    expect_success(props --data ${DATA} --user ${WORK}/user wcw=5000 autocaps=false)
    expect_lines("wcw int 1000 0\\.\\.1000 Word choice list" "autocaps bool false .+"
        "settings.ini: ShowWCW = 1000 \\((new|was [0-9]+)\\)")
    expect_setting(ShowWCW 1000)
    expect_setting(EnableAutoCaps 0)
    # A keyboard show right after a change keeps the change.
    expect_success(props --data ${DATA} --user ${WORK}/user wcw=250 --load)
    expect_lines("load: the pending save ran first" "wcw int 250 0\\.\\.1000 .+"
        "settings.ini: ShowWCW = 250 \\(was 1000\\)")
    expect_setting(ShowWCW 250)
    # A stored value beyond the range is clamped when it is read, and saved back.
    file(READ ${WORK}/user/settings.ini text)
    string(REPLACE "ShowWCW = 250" "ShowWCW = 1500" text "${text}")
    file(WRITE ${WORK}/user/settings.ini "${text}")
    expect_success(props --data ${DATA} --user ${WORK}/user)
    expect_lines("wcw int 1000 0\\.\\.1000 .+" "settings.ini: ShowWCW = 1000 \\(was 1500\\)")
    expect_setting(ShowWCW 1000)
    expect_success(props --data ${DATA} --user ${WORK}/user)
    expect_lines("settings.ini: unchanged")
elseif(CASE STREQUAL "lab-props-bad-arguments")
    expect_success(props --data ${DATA} --user ${WORK}/user)
    file(READ ${WORK}/user/settings.ini before)
    # The first pair sets a good value before the bad one: nothing is set.
    foreach(pair "wcw=300;nothing=1;no setting is named 'nothing'"
                 "AutoCaps=true;no setting is named 'AutoCaps'"
                 "wcw=abc;'wcw' takes an integer, not 'abc'"
                 "autocaps=maybe;'autocaps' takes true or false, not 'maybe'")
        list(POP_BACK pair message)
        set(argument ${pair})
        run(props --data ${DATA} --user ${WORK}/user ${argument})
        if(NOT run_result EQUAL 2 OR NOT run_err MATCHES "${message}")
            message(FATAL_ERROR "${argument}: expected exit 2 and '${message}':\n${run_output}")
        endif()
    endforeach()
    file(READ ${WORK}/user/settings.ini after)
    if(NOT before STREQUAL after)
        message(FATAL_ERROR "a refused command changed settings.ini")
    endif()
    expect_failure("no \"languages.lst\"" props --data ${WORK} --user ${WORK}/user)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
