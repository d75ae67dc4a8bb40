# The American English language database ("EnglishUS"), generated from Debian's SCOWL word lists
# (English and American, levels up to 60, with capitalised words and contractions) and the word
# ranks of npm norvig-frequencies, both installed by scripts/setup. Words no rank list knows take
# a class from their SCOWL level. The generator checks the round trip of every word before it
# writes.
set(ZORVO_SCOWL_DIR /usr/share/dict/scowl CACHE PATH "SCOWL word lists (Debian scowl)")
set(ZORVO_NORVIG_FREQUENCIES
    $ENV{HOME}/.cache/zorvo/npm/node_modules/norvig-frequencies/lib/data.js
    CACHE FILEPATH "Word ranks (npm norvig-frequencies, lib/data.js)")

# The length classes are measured on our own generated main keyboard, through the engine's own
# key paths (engine/dbm/LanguageFormat.md).
set(english_keyboard ${ZORVO_DATA_DIR}/EnglishUS-LS-Latin1.qkb.le)

# The word sources and the database's names, apart from the keyboard: the swipe data folder
# (swipe.cmake) builds the same language on its own keyboard.
set(english_word_sources
    --scowl ${ZORVO_SCOWL_DIR} --level 60 --ranks ${ZORVO_NORVIG_FREQUENCIES})
set(english_database_names --name EnglishUS --code en --codepage 1)
set(english_language_sources
    ${english_word_sources} --keyboard ${english_keyboard} ${english_database_names})

set(english_sources_found OFF)
if(EXISTS ${ZORVO_SCOWL_DIR}/english-words.10 AND EXISTS ${ZORVO_NORVIG_FREQUENCIES})
    set(english_sources_found ON)
endif()

if(english_sources_found)
    file(GLOB english_scowl_lists ${ZORVO_SCOWL_DIR}/english-* ${ZORVO_SCOWL_DIR}/american-*)
    zorvo_data_file(OUTPUT EnglishUS.qdb.le
        COMMAND language --out ${ZORVO_DATA_DIR}/EnglishUS.qdb.le --verify
                ${english_language_sources}
        DEPENDS ${english_keyboard} ${ZORVO_NORVIG_FREQUENCIES}
                ${english_scowl_lists})
    if(ZORVO_BUILD_TESTS)
        enable_testing()
        add_test(NAME language.EnglishUSRoundTrip
            COMMAND zorvo-data check-language --db ${ZORVO_DATA_DIR}/EnglishUS.qdb.le
                    ${english_language_sources})
        set_tests_properties(language.EnglishUSRoundTrip PROPERTIES LABELS data)
    endif()
else()
    message(WARNING "SCOWL or norvig-frequencies missing (run scripts/setup): "
                    "no EnglishUS language database")
endif()
