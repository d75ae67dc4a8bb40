# One case of the tests of "zorvo-data model" and "zorvo-data dump-model": TOOL, CASE, DATA (the
# generated data folder, with the model the build made) and WORK (a scratch folder) come from the
# command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

set(db --db ${DATA}/EnglishUS.qdb.le)

# A model of a few lines of text, counted once or more, in WORK/small.cpe.bin.
macro(build_small_model)
    file(WRITE ${WORK}/text.txt
        "The end of the day. Out of the house, out of them.\nMost of the year.\n")
    expect_success(model ${db} --keyboard ${DATA}/EnglishUS-LS-Latin1.qkb.le
        --out ${WORK}/small.cpe.bin --min-count 1 ${WORK}/text.txt)
endmacro()

# Writes the first LENGTH bytes of the hex string HEX to FILE, with BYTE (two hex digits) at
# offset AT when given.
function(write_bytes file hex length)
    math(EXPR digits "${length} * 2")
    string(SUBSTRING "${hex}" 0 ${digits} hex)
    if(ARGC GREATER 3)
        math(EXPR at "${ARGV3} * 2")
        math(EXPR after "${at} + 2")
        string(SUBSTRING "${hex}" 0 ${at} head)
        string(SUBSTRING "${hex}" ${after} -1 tail)
        set(hex "${head}${ARGV4}${tail}")
    endif()
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    # file(WRITE) cannot write NUL bytes; printf can.
    execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${file})
endfunction()

if(CASE STREQUAL "model-generated")
    # The build's model: tied to the English database, and "the" the best successor of "of".
    expect_success(dump-model ${DATA}/EnglishUS.cpe.bin ${db} of the zzqxv)
    foreach(line
            "^# type 2, version [0-9]+, [1-9][0-9]+ bytes, identity matches the database's\n"
            "\n# [1-9][0-9]+ slots, [1-9][0-9][0-9][0-9]+ words\n"
            "\nof: the [1-9][0-9]*, [a-z]+ [1-9][0-9]*,"
            "\nthe: [a-z]+ [1-9][0-9]*,"
            "\nzzqxv: not a dictionary word\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # A model of a few lines through the same path: counts best first, sentence marks not words.
    build_small_model()
    if(NOT run_out MATCHES "small.cpe.bin: [1-9][0-9]* words in [1-9][0-9]* slots, [1-9][0-9]* bigrams")
        message(FATAL_ERROR "expected the model's summary:\n${run_output}")
    endif()
    expect_success(dump-model ${WORK}/small.cpe.bin ${db} of out)
    foreach(line "identity matches the database's\n" "\nof: the 3, them 1\n" "\nout: of 2\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "model-bad-files")
    build_small_model()
    file(SIZE ${WORK}/small.cpe.bin size)
    file(READ ${WORK}/small.cpe.bin hex HEX)
    # Shorter than a header.
    write_bytes(${WORK}/short.cpe.bin "${hex}" 63)
    expect_failure("not a model file" dump-model ${WORK}/short.cpe.bin ${db})
    # Another database's model: the identity's last byte differs.
    write_bytes(${WORK}/other.cpe.bin "${hex}" ${size} 47 5a)
    expect_success(dump-model ${WORK}/other.cpe.bin ${db})
    if(NOT run_out MATCHES "identity differs from the database's")
        message(FATAL_ERROR "expected a different identity:\n${run_output}")
    endif()
    # Cut inside the slots: refused with its reason, no model read past the end.
    math(EXPR cut "${size} - 5")
    write_bytes(${WORK}/cut.cpe.bin "${hex}" ${cut})
    expect_failure("bad image: [^\n]+ at offset [0-9]+" dump-model ${WORK}/cut.cpe.bin ${db})
    expect_failure("usage: zorvo-data dump-model" dump-model ${WORK}/small.cpe.bin)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
