# The help pages, one per language ("<language>.htm", sections by code), the list of the
# languages that have one ("helplanguages.lst"), and the tutorial pages of each language
# ("Tutorial/<code>-<page>.htm"); all copied as they are.
file(GLOB ZORVO_TUTORIAL_PAGES RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/Tutorial/*.htm)
foreach(source help/EnglishUS.htm helplanguages.lst ${ZORVO_TUTORIAL_PAGES})
    get_filename_component(name ${source} NAME)
    set(folder ${ZORVO_DATA_DIR})
    if(source MATCHES "^help/Tutorial/")
        set(folder ${ZORVO_DATA_DIR}/Tutorial)
        set(name Tutorial/${name})
    endif()
    add_custom_command(OUTPUT ${ZORVO_DATA_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                ${ZORVO_DATA_DIR}/${name}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
        COMMENT "Generating data/${name}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${ZORVO_DATA_DIR}/${name})
endforeach()
