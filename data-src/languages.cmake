# The list of installed language databases, "languages.lst": the English names, comma-separated,
# with no line end (languages.lst here is kept that way).
add_custom_command(OUTPUT ${ZORVO_DATA_DIR}/languages.lst
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVO_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/languages.lst
            ${ZORVO_DATA_DIR}/languages.lst
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/languages.lst
    COMMENT "Generating data/languages.lst"
    VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZORVO_DATA_OUTPUTS ${ZORVO_DATA_DIR}/languages.lst)
