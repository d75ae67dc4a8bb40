# Keyboard layout databases, landscape and portrait, from the descriptions in keyboards/
# (keyboards/README.md), and the screen description that names the number and edit keyboards.
function(zorvo_keyboard description file charset)
    foreach(orientation LS PT)
        set(name ${file}-${orientation}-${charset}.qkb.le)
        zorvo_data_file(OUTPUT ${name}
            COMMAND keyboard keyboards/${description} ${orientation} ${ZORVO_DATA_DIR}/${name}
            DEPENDS keyboards/${description})
    endforeach()
endfunction()

zorvo_keyboard(EnglishUS.kbd EnglishUS Latin1)
zorvo_keyboard(Number.kbd Number Latin1)
zorvo_keyboard(Edit.kbd Edit Latin1)

zorvo_data_file(OUTPUT ZorvoScreen.ini
    COMMAND screen ZorvoScreen.ini ${ZORVO_DATA_DIR}/ZorvoScreen.ini
    DEPENDS ZorvoScreen.ini)
