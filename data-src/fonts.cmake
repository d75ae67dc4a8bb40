# The application fonts the font loader finds in the data folder ("<name>.ttf"): DejaVu Sans,
# regular and bold, copied from Debian's fonts-dejavu-core (installed by scripts/setup).
set(ZORVO_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "DejaVu fonts (Debian fonts-dejavu-core)")

foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(EXISTS ${ZORVO_DEJAVU_DIR}/${font})
        add_custom_command(OUTPUT ${ZORVO_DATA_DIR}/${font}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVO_DATA_DIR}
            COMMAND ${CMAKE_COMMAND} -E copy ${ZORVO_DEJAVU_DIR}/${font} ${ZORVO_DATA_DIR}/${font}
            DEPENDS ${ZORVO_DEJAVU_DIR}/${font}
            COMMENT "Generating data/${font}"
            VERBATIM)
        set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${ZORVO_DATA_DIR}/${font})
    else()
        message(WARNING "${ZORVO_DEJAVU_DIR}/${font} missing (run scripts/setup): no ${font} in "
                        "the data folder")
    endif()
endforeach()
