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
elseif(CASE STREQUAL "model-shares")
    # Each source read in its own format (only the text: no tags, headers, quoted lines, keys)
    # and held to its largest share of the tokens.
    string(REPEAT "the day of the year and the end of it\n\n" 30 plain)
    file(WRITE ${WORK}/plain.txt "${plain}")
    string(REPEAT "The/at end/nn of/in the/at day/nn ./.\n\n" 40 tagged)
    file(WRITE ${WORK}/tagged.txt "${tagged}")
    file(WRITE ${WORK}/mail.txt
        "From someone@example.com  Thu Aug 22 12:36:23 2002\nSubject: a header line\n\n"
        "see you at the end of the day\nOn Monday Someone wrote:\n> a quoted line\n"
        "<b>thanks</b>\n-- \na signature\n")
    file(WRITE ${WORK}/sentences.json
        "[{\"id\": \"9\", \"text\": \"out of the house\"}, {\"text\": \"most of it\"}]")
    expect_success(model ${db} --keyboard ${DATA}/EnglishUS-LS-Latin1.qkb.le
        --out ${WORK}/mixed.cpe.bin --min-count 1
        --source plain plain 0.5 ${WORK}/plain.txt
        --source tagged brown 0.3 ${WORK}/tagged.txt
        --source mail mail 0.4 ${WORK}/mail.txt
        --source sentences json 0.2 ${WORK}/sentences.json)
    # What each format yields: 300 words; 240 (the tags gone); 9 words of the body, without
    # the headers, the attribution, the quoted line, the markup and the signature; 7 words of
    # the text fields.
    foreach(source "plain: [0-9]+ of 300 " "tagged: [0-9]+ of 240 " "mail: 9 of 9 "
                   "sentences: 7 of 7 ")
        if(NOT run_out MATCHES "source ${source}")
            message(FATAL_ERROR "expected 'source ${source}' in:\n${run_output}")
        endif()
    endforeach()
    string(REGEX MATCHALL "source [a-z]+: [0-9]+ of [0-9]+ tokens, share [0-9.]+% \\(cap [0-9.]+%\\)"
        lines "${run_out}")
    list(LENGTH lines count)
    if(NOT count EQUAL 4)
        message(FATAL_ERROR "expected four source lines in:\n${run_output}")
    endif()
    set(total 0)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "share ([0-9.]+)% \\(cap ([0-9.]+)%" _ "${line}")
        if(CMAKE_MATCH_1 GREATER CMAKE_MATCH_2)
            message(FATAL_ERROR "a share above its cap: ${line}")
        endif()
        string(REGEX MATCH ": ([0-9]+) of" _ "${line}")
        math(EXPR total "${total} + ${CMAKE_MATCH_1}")
    endforeach()
    # The capped sources fill the room the short ones leave: 16 uncapped tokens, and the plain
    # and tagged text at their caps of the whole (0.5 T + 0.3 T + 16 = T).
    if(total LESS 76 OR total GREATER 80)
        message(FATAL_ERROR "expected about 80 tokens in all, not ${total}:\n${run_output}")
    endif()
    expect_failure("usage: zorvo-data model" model ${db} --keyboard ${DATA}/EnglishUS-LS-Latin1.qkb.le
        --out ${WORK}/bad.cpe.bin --source plain plain 1.5 ${WORK}/plain.txt)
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
