# The images of the data folder ("folder.name.image", images/): drawn by zorvo-data, never taken
# from elsewhere. The key bubbles' glow.
zorvo_data_file(OUTPUT images/glow.png
    COMMAND glow ${ZORVO_DATA_DIR}/images/glow.png)

# The keyboard images (the UI reads them from "folder.name.image" = images, extension
# "images.fileext" = png): zorvo-data starts the engine on the generated folder and draws one
# picture for every image name the engine asks for, a rounded face at every key rectangle it
# answers, in both orientations. images/images.lst names them.
# It runs after every fragment (ZORVO_DATA_LATE_RULES): a build without the text sources or the
# prediction model (a fuzz build) has no rule for them, and the engine starts without them.
function(zorvo_keyboard_images)
    set(images_inputs)
    foreach(name EnglishUS-LS-Latin1.qkb.le EnglishUS-PT-Latin1.qkb.le Number-LS-Latin1.qkb.le
            Number-PT-Latin1.qkb.le Edit-LS-Latin1.qkb.le Edit-PT-Latin1.qkb.le ZorvoScreen.ini
            config.dat languages.lst EnglishUS.qdb.le EnglishUS.cpe.bin EnglishUS.htm
            helplanguages.lst)
        if((name STREQUAL "EnglishUS.qdb.le" AND NOT english_sources_found)
           OR (name STREQUAL "EnglishUS.cpe.bin" AND NOT english_model_found))
            continue()
        endif()
        list(APPEND images_inputs ${ZORVO_DATA_DIR}/${name})
    endforeach()
    zorvo_data_file(OUTPUT images/images.lst
        COMMAND images ${ZORVO_DATA_DIR}
        DEPENDS ${images_inputs})
endfunction()
set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_LATE_RULES zorvo_keyboard_images)

# The keyboard panel's wings and the buttons they carry.
foreach(name WingLeft WingRight HideButton ResizeButton)
    zorvo_data_file(OUTPUT images/${name}.png
        COMMAND panel-image ${name} ${ZORVO_DATA_DIR}/images/${name}.png)
endforeach()
