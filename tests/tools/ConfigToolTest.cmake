# One case of the tests of "zorvo-data config": TOOL, CASE, DATA (the generated data folder) and
# WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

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

macro(expect_failure pattern)
    run(${ARGN})
    if(run_result EQUAL 0)
        message(FATAL_ERROR "zorvo-data ${ARGN} succeeded; expected a failure")
    endif()
    if(NOT run_output MATCHES "${pattern}")
        message(FATAL_ERROR "expected '${pattern}' in:\n${run_output}")
    endif()
endmacro()

if(CASE STREQUAL "config-round-trip")
    # The generated file holds every entry and dumps into a source that writes it byte for byte.
    expect_success(config --dump ${DATA}/config.dat)
    if(NOT run_out MATCHES "# config.dat: 109 entries\n")
        message(FATAL_ERROR "expected 109 entries:\n${run_output}")
    endif()
    file(WRITE ${WORK}/dumped.txt "${run_out}")
    expect_success(config ${WORK}/dumped.txt ${WORK}/config.dat)
    file(SHA256 ${DATA}/config.dat original)
    file(SHA256 ${WORK}/config.dat again)
    if(NOT original STREQUAL again)
        message(FATAL_ERROR "the dump of config.dat does not write the same file")
    endif()
elseif(CASE STREQUAL "config-texts")
    # Escapes and comments survive a round trip.
    file(WRITE ${WORK}/source.txt
        "identifier 00112233-4455-6677-8899-aabbccddeeff\n"
        "58 text one\\e\\etwo \\# three\\\\ # a comment\n"
        "56 text\n"
        "3 int -2147483648 # the smallest\n")
    expect_success(config ${WORK}/source.txt ${WORK}/config.dat)
    expect_success(config --dump ${WORK}/config.dat)
    set(expected "identifier 00112233-4455-6677-8899-aabbccddeeff\n3 int -2147483648\n")
    string(APPEND expected "56 text\n58 text one\\e\\etwo \\# three\\\\\n")
    string(REGEX REPLACE "^#[^\n]*\n" "" body "${run_out}")
    if(NOT body STREQUAL expected)
        message(FATAL_ERROR "expected\n${expected}got:\n${body}")
    endif()
elseif(CASE STREQUAL "config-bad-source")
    foreach(line
            "109 int 1|an entry index is 0 to 108"
            "1 bool yes|a bool is true or false"
            "2 int 2147483648|not a 32-bit decimal integer"
            "3 colour red|unknown type"
            "4 text a\\qb|unknown escape"
            "identifier 0011-2233|the identifier"
            "5 bool true\n5 bool false|line 3: entry 5 is given twice")
        string(REPLACE "|" ";" parts "${line}")
        list(GET parts 0 source)
        list(GET parts 1 message)
        file(WRITE ${WORK}/bad.txt "# a source with one mistake\n${source}\n")
        expect_failure("${message}" config ${WORK}/bad.txt ${WORK}/bad.dat)
    endforeach()
elseif(CASE STREQUAL "config-bad-file")
    # Empty and garbage files are refused with the engine's reason, never a crash (truncated and
    # damaged images are the engine tests' business).
    file(WRITE ${WORK}/empty.dat "")
    expect_failure(": empty\n.*refused" config --dump ${WORK}/empty.dat)
    file(WRITE ${WORK}/garbage.dat "not a configuration at all, but long enough to have a sum\n")
    expect_failure("checksum mismatch.*refused" config --dump ${WORK}/garbage.dat)
    expect_failure("no such file" config --dump ${WORK}/missing.dat)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
