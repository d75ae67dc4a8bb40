# The swipe data folder, data-swipe/ beside data/, on which recorded swipe traces are replayed:
# the American English language with the keyboard of the traces' frame (keyboards/Swipe360.kbd)
# as its main keyboard, the same number and edit keyboards, a screen of the frame's 360 x 215
# pixels, the English database with its length classes measured on that keyboard, its static
# prediction model, config.dat and languages.lst. Needs keyboards.cmake, language.cmake and
# model.cmake, which sort before this fragment.
# Beside it data-swipe-10k and data-swipe-50k: the same with only the 10,000 and the 50,000 most
# frequent words. The fuzz build needs only the main folder.
if(ZORVO_FUZZ)
    return()
endif()

function(zorvo_swipe_folder swipe_folder top tag)
    get_filename_component(swipe_name ${swipe_folder} NAME)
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
        COMMENT "Generating ${swipe_name}/languages.lst"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${swipe_folder}/languages.lst)

    if(english_sources_found)
        set(top_words "")
        if(top)
            set(top_words --top ${top})
        endif()
        set(swipe_language_sources ${english_word_sources} ${top_words}
            --keyboard ${swipe_keyboard} ${english_database_names})
        zorvo_data_file(OUTPUT EnglishUS.qdb.le FOLDER ${swipe_folder}
            COMMAND language --out ${swipe_folder}/EnglishUS.qdb.le --verify
                    ${swipe_language_sources}
            DEPENDS ${swipe_keyboard} ${ZORVO_NORVIG_FREQUENCIES} ${english_scowl_lists})
        if(ZORVO_BUILD_TESTS)
            add_test(NAME language.${tag}EnglishUSRoundTrip
                COMMAND zorvo-data check-language --db ${swipe_folder}/EnglishUS.qdb.le
                        ${swipe_language_sources})
            set_tests_properties(language.${tag}EnglishUSRoundTrip PROPERTIES LABELS data)
        endif()
        zorvo_english_model(${swipe_folder} ${swipe_keyboard}
            ${CMAKE_BINARY_DIR}/${swipe_name}.cpe.ngrams.txt)
    endif()
endfunction()

zorvo_swipe_folder(${ZORVO_SWIPE_DATA_DIR} "" Swipe)
zorvo_swipe_folder(${ZORVO_SWIPE_10K_DATA_DIR} 10000 Swipe10k)
zorvo_swipe_folder(${ZORVO_SWIPE_50K_DATA_DIR} 50000 Swipe50k)
