# usage: cmake -DPLUGIN=libzorvo-keyboard.so -P CheckExports.cmake
# Fails when the plugin's dynamic symbols lack Qt's plugin entry points or show a symbol of the
# engine or the UI framework linked into it.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D -C --defined-only ${PLUGIN}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${PLUGIN}")
endif()
foreach(entry qt_plugin_instance qt_plugin_query_metadata)
    if(NOT symbols MATCHES " T ${entry}\n")
        message(FATAL_ERROR "${PLUGIN} does not export ${entry}:\n${symbols}")
    endif()
endforeach()
foreach(inside ZVDbm ZvAppContext ZvEngine ZvConfig SearchDB)
    if(symbols MATCHES "[^\n]*${inside}[^\n]*")
        message(FATAL_ERROR "${PLUGIN} exports ${CMAKE_MATCH_0}")
    endif()
endforeach()
message(STATUS "exports: ${symbols}")
