# Keyboard layout databases, landscape and portrait, from the descriptions in keyboards/
# (keyboards/README.md), and the screen description that names the number and edit keyboards.
# usage: zorvo_keyboard(description file charset [FOLDER <data folder>, default ZORVO_DATA_DIR])
function(zorvo_keyboard description file charset)
    cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${ZORVO_DATA_DIR})
    endif()
    foreach(orientation LS PT)
        set(name ${file}-${orientation}-${charset}.qkb.le)
        zorvo_data_file(OUTPUT ${name} FOLDER ${ARG_FOLDER}
            COMMAND keyboard keyboards/${description} ${orientation} ${ARG_FOLDER}/${name}
            DEPENDS keyboards/${description})
    endforeach()
endfunction()

zorvo_keyboard(EnglishUS.kbd EnglishUS Latin1)
zorvo_keyboard(Number.kbd Number Latin1)
zorvo_keyboard(Edit.kbd Edit Latin1)

zorvo_data_file(OUTPUT ZorvoScreen.ini
    COMMAND screen ZorvoScreen.ini ${ZORVO_DATA_DIR}/ZorvoScreen.ini
    DEPENDS ZorvoScreen.ini)
