# The help pages, one per language ("<language>.htm", sections by code), and the list of the
# languages that have one ("helplanguages.lst"); both copied as they are.
foreach(source help/EnglishUS.htm helplanguages.lst)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${ZORVO_DATA_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVO_DATA_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                ${ZORVO_DATA_DIR}/${name}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
        COMMENT "Generating data/${name}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${ZORVO_DATA_DIR}/${name})
endforeach()
