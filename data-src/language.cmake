# The English language database, generated from Debian's SCOWL word lists (English and American,
# levels up to 60, with capitalised words and contractions) and the word ranks of npm
# norvig-frequencies, both installed by scripts/setup. Words no rank list knows take a class from
# their SCOWL level. The generator checks the round trip of every word before it writes.
set(ZORVO_SCOWL_DIR /usr/share/dict/scowl CACHE PATH "SCOWL word lists (Debian scowl)")
set(ZORVO_NORVIG_FREQUENCIES
    $ENV{HOME}/.cache/zorvo/npm/node_modules/norvig-frequencies/lib/data.js
    CACHE FILEPATH "Word ranks (npm norvig-frequencies, lib/data.js)")

# The length classes are measured on the key centres of our own English keyboard in the engine's
# design units, the units in which the word search measures a trace.
set(english_keys ${CMAKE_BINARY_DIR}/data-src/English.keys)
add_custom_command(OUTPUT ${english_keys}
    COMMAND sh -c "\"$1\" keys \"$2\" > \"$3\"" sh $<TARGET_FILE:zorvo-data>
            ${ZORVO_DATA_DIR}/English-LS-Latin1.qkb.le ${english_keys}
    DEPENDS zorvo-data ${ZORVO_DATA_DIR}/English-LS-Latin1.qkb.le
    COMMENT "Key centres of the English keyboard"
    VERBATIM)

set(english_language_sources
    --scowl ${ZORVO_SCOWL_DIR} --level 60 --ranks ${ZORVO_NORVIG_FREQUENCIES}
    --keys ${english_keys}
    --name English-US --code en --codepage 1)

if(EXISTS ${ZORVO_SCOWL_DIR}/english-words.10 AND EXISTS ${ZORVO_NORVIG_FREQUENCIES})
    file(GLOB english_scowl_lists ${ZORVO_SCOWL_DIR}/english-* ${ZORVO_SCOWL_DIR}/american-*)
    zorvo_data_file(OUTPUT English.qdb.le
        COMMAND language --out ${ZORVO_DATA_DIR}/English.qdb.le --verify
                ${english_language_sources}
        DEPENDS ${english_keys} ${ZORVO_NORVIG_FREQUENCIES}
                ${english_scowl_lists})
    if(ZORVO_BUILD_TESTS)
        enable_testing()
        add_test(NAME language.EnglishRoundTrip
            COMMAND zorvo-data check-language --db ${ZORVO_DATA_DIR}/English.qdb.le
                    ${english_language_sources})
        set_tests_properties(language.EnglishRoundTrip PROPERTIES LABELS data)
    endif()
else()
    message(WARNING "SCOWL or norvig-frequencies missing (run scripts/setup): "
                    "no English language database")
endif()
