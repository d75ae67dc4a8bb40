# One case of the tests of "zorvo-lab facade": TOOL (zorvo-lab), CASE, DATA (the generated data
# folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# What every run prints of the keyboard face, the orientation change, the languages and the stop.
set(keyboard_lines
    "keyboard: type 0, orientation 0, screen [0-9]+x[0-9]+, key unit [1-9][0-9]*x[1-9][0-9]*, size hint [1-9][0-9]*x[1-9][0-9]*"
    "keys: 26 of 26 letter keys at their centres"
    "orientation 1: screen [0-9]+x[0-9]+, observers told 1"
    # The language list and the user database of the generated English; the word is posted to
    # the running engine.
    "languages: 1 installed, 1 enabled, current 0"
    "  0 English \\(United States\\) en-US enabled current"
    "help locales: en-US"
    "capabilities: 12"
    "user database: [^\n]*/user/UserData\\.udb"
    "add word \"zorvoish\": 1"
    "stop: observers 0, key objects 0")

if(CASE STREQUAL "lab-facade-first-and-next")
    # The first start stores the locale in the user's copy of the configuration and asks for the
    # enabled layouts; the next one finds it stored. The data folder's copy is never written.
    file(SHA256 ${DATA}/ZorvoConfig.ini factory_before)
    expect_success(facade --data ${DATA} --user ${WORK}/user)
    expect_lines("start: 0" "locale: en US \\(stored, layouts asked\\)" ${keyboard_lines})
    file(READ ${WORK}/user/ZorvoConfig.ini copy)
    if(NOT copy MATCHES "\nzorvo\\.locale\\.lang=en\n" OR
       NOT copy MATCHES "\nzorvo\\.locale\\.country=US\n")
        message(FATAL_ERROR "the locale was not saved to the copy:\n${copy}")
    endif()
    expect_success(facade --data ${DATA} --user ${WORK}/user)
    expect_lines("start: 0" "locale: en US \\(unchanged\\)" ${keyboard_lines})
    file(SHA256 ${DATA}/ZorvoConfig.ini factory_after)
    if(NOT factory_before STREQUAL factory_after)
        message(FATAL_ERROR "the data folder's configuration was written")
    endif()
elseif(CASE STREQUAL "lab-facade-three-parts")
    expect_success(facade --data ${DATA} --user ${WORK}/user --locale a_b_c)
    expect_lines("start: 0" "locale: skipped \\(3 parts\\)" ${keyboard_lines})
elseif(CASE STREQUAL "lab-facade-no-data")
    expect_failure("no \"languages.lst\"" facade --data ${WORK} --user ${WORK}/user)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
