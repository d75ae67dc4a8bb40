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

function(expect_config key value)
    file(STRINGS ${WORK}/user/ZorvoConfig.ini lines REGEX "^${key}=")
    if(NOT lines STREQUAL "${key}=${value}")
        message(FATAL_ERROR "expected '${key}=${value}' in ZorvoConfig.ini, found '${lines}'")
    endif()
endfunction()

# The user's configuration file, empty when there is none yet.
function(read_config out)
    set(text "")
    if(EXISTS ${WORK}/user/ZorvoConfig.ini)
        file(READ ${WORK}/user/ZorvoConfig.ini text)
    endif()
    set(${out} "${text}" PARENT_SCOPE)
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
elseif(CASE STREQUAL "lab-props-config-and-choices")
    # A configuration key without a property gets one of its kind; a choice goes through its
    # model, which applies the style and stores its name.
    expect_success(props --data ${DATA} --user ${WORK}/user kb.idle.enable=0
        --select trace.style=3)
    expect_lines("kb.idle.enable bool false ?" "trace.style text stars Style" "  \\[ \\] 0 None"
        "  \\[x\\] 3 Stars" "trace styles: stars, trace shown"
        "lang int 0 0\\.\\.0 .+" "lang.enabled text - .+"
        "ZorvoConfig.ini: kb.idle.enable=0 \\(was true\\)"
        "ZorvoConfig.ini: trace.style=stars \\(was line\\)")
    expect_config(kb.idle.enable 0)
    expect_config(trace.style stars)
    # A language position outside the enabled ones changes nothing, nor does a list of indexes
    # outside the installed languages; "None" hides the trace and stores "none".
    expect_success(props --data ${DATA} --user ${WORK}/user lang=1 --select lang=3
        --select lang.enabled=7 --select trace.style=0)
    expect_lines("lang int 0 0\\.\\.0 .+" "trace.style text none Style" "  \\[x\\] 0 None"
        "trace styles: stars, trace hidden" "settings.ini: unchanged"
        "ZorvoConfig.ini: trace.style=none \\(was stars\\)")
    # The settings go in the order given: the choice comes last here.
    expect_success(props --data ${DATA} --user ${WORK}/user trace.style=squares
        --select trace.style=1)
    expect_lines("trace.style text line Style" "trace styles: line, trace shown")
    expect_config(trace.style line)
    expect_config(kb.idle.enable 0)
elseif(CASE STREQUAL "lab-props-bad-arguments")
    expect_success(props --data ${DATA} --user ${WORK}/user)
    file(READ ${WORK}/user/settings.ini before)
    read_config(config_before)
    # The first pair sets a good value before the bad one: nothing is set.
    foreach(pair "wcw=300;nothing=1;no setting is named 'nothing'"
                 "AutoCaps=true;no setting is named 'AutoCaps'"
                 "wcw=abc;'wcw' takes an integer, not 'abc'"
                 "autocaps=maybe;'autocaps' takes true or false, not 'maybe'"
                 "kb.idle.enable=0;--select;wcw=1;no choice is named 'wcw'"
                 "--select;trace.style=1,2;'trace.style' takes one option"
                 "--select;trace.style=x;--select trace.style takes option indexes, not 'x'"
                 "--select;lang.enabled=;--select lang.enabled takes option indexes, not ''"
                 "lang.enabled=0;'lang.enabled' has no value of its own"
                 "kb.idle.enable=maybe;'kb.idle.enable' takes true or false, not 'maybe'")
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
    read_config(config_after)
    if(NOT config_before STREQUAL config_after)
        message(FATAL_ERROR "a refused command changed ZorvoConfig.ini")
    endif()
    expect_failure("no \"languages.lst\"" props --data ${WORK} --user ${WORK}/user)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
