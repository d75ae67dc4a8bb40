# The swipe data folder, data-swipe/ beside data/, on which recorded swipe traces are replayed:
# the American English language with the keyboard of the traces' frame (keyboards/Swipe360.kbd)
# as its main keyboard, the same number and edit keyboards, a screen of the frame's 360 x 215
# pixels, the English database with its length classes measured on that keyboard, config.dat
# and languages.lst. Needs keyboards.cmake and language.cmake, which sort before this fragment.
# The fuzz build needs only the main folder.
if(ZORVO_FUZZ)
    return()
endif()

set(swipe_folder ${ZORVO_SWIPE_DATA_DIR})
set(swipe_keyboard ${swipe_folder}/EnglishUS-LS-Latin1.qkb.le)

zorvo_keyboard(Swipe360.kbd EnglishUS Latin1 FOLDER ${swipe_folder})
zorvo_keyboard(Number.kbd Number Latin1 FOLDER ${swipe_folder})
zorvo_keyboard(Edit.kbd Edit Latin1 FOLDER ${swipe_folder})

zorvo_data_file(OUTPUT ZorvoScreen.ini FOLDER ${swipe_folder}
    COMMAND screen ZorvoScreen-Swipe360.ini ${swipe_folder}/ZorvoScreen.ini
    DEPENDS ZorvoScreen-Swipe360.ini)
zorvo_data_file(OUTPUT config.dat FOLDER ${swipe_folder}
    COMMAND config config.txt ${swipe_folder}/config.dat
    DEPENDS config.txt)

add_custom_command(OUTPUT ${swipe_folder}/languages.lst
    COMMAND ${CMAKE_COMMAND} -E make_directory ${swipe_folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/languages.lst
            ${swipe_folder}/languages.lst
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/languages.lst
    COMMENT "Generating data-swipe/languages.lst"
    VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${swipe_folder}/languages.lst)

if(english_sources_found)
    set(swipe_language_sources
        ${english_word_sources} --keyboard ${swipe_keyboard} ${english_database_names})
    zorvo_data_file(OUTPUT EnglishUS.qdb.le FOLDER ${swipe_folder}
        COMMAND language --out ${swipe_folder}/EnglishUS.qdb.le --verify ${swipe_language_sources}
        DEPENDS ${swipe_keyboard} ${ZORVO_NORVIG_FREQUENCIES} ${english_scowl_lists})
    if(ZORVO_BUILD_TESTS)
        add_test(NAME language.SwipeEnglishUSRoundTrip
            COMMAND zorvo-data check-language --db ${swipe_folder}/EnglishUS.qdb.le
                    ${swipe_language_sources})
        set_tests_properties(language.SwipeEnglishUSRoundTrip PROPERTIES LABELS data)
    endif()
endif()
