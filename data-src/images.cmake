# The images of the data folder ("folder.name.image", images/): drawn by zorvo-data, never taken
# from elsewhere. The key bubbles' glow.
zorvo_data_file(OUTPUT images/glow.png
    COMMAND glow ${ZORVO_DATA_DIR}/images/glow.png)

# The keyboard images (the UI reads them from "folder.name.image" = images, extension
# "images.fileext" = png): zorvo-data starts the engine on the generated folder and draws one
# picture for every image name the engine asks for, a rounded face at every key rectangle it
# answers, in both orientations. images/images.lst names them.
set(images_inputs)
foreach(name EnglishUS-LS-Latin1.qkb.le EnglishUS-PT-Latin1.qkb.le Number-LS-Latin1.qkb.le
        Number-PT-Latin1.qkb.le Edit-LS-Latin1.qkb.le Edit-PT-Latin1.qkb.le ZorvoScreen.ini
        config.dat languages.lst EnglishUS.qdb.le EnglishUS.cpe.bin EnglishUS.htm
        helplanguages.lst)
    list(APPEND images_inputs ${ZORVO_DATA_DIR}/${name})
endforeach()
zorvo_data_file(OUTPUT images/images.lst
    COMMAND images ${ZORVO_DATA_DIR}
    DEPENDS ${images_inputs})
# The keyboard panel's wings and the buttons they carry.
foreach(name WingLeft WingRight HideButton ResizeButton)
    zorvo_data_file(OUTPUT images/${name}.png
        COMMAND panel-image ${name} ${ZORVO_DATA_DIR}/images/${name}.png)
endforeach()
