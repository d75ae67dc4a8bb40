# The run folder of the e2e scripts: OUT/data, the generated data folder with the engine's word
# list going to the keyboard's choice bar (config.dat boolean 41), and the key points of its
# keyboard for the scripts, OUT/keys-ls.txt and OUT/keys-pt.txt from "zorvo-lab keys".
# -DLAB= (zorvo-lab) -DDATA_TOOL= (zorvo-data) -DDATA= -DOUT=
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(COPY "${DATA}/" DESTINATION "${OUT}/data")
execute_process(COMMAND "${DATA_TOOL}" config --dump "${DATA}/config.dat" RESULT_VARIABLE code
    OUTPUT_VARIABLE config ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT config MATCHES "\n41 bool (true|false)")
    message(FATAL_ERROR "zorvo-data config --dump: exit ${code}, no boolean 41:\n${config}${err}")
endif()
string(REGEX REPLACE "\n41 bool (true|false)" "\n41 bool true" config "${config}")
file(WRITE "${OUT}/config.txt" "${config}")
execute_process(COMMAND "${DATA_TOOL}" config "${OUT}/config.txt" "${OUT}/data/config.dat"
    RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "zorvo-data config: exit ${code}:\n${err}")
endif()

foreach(orientation ls pt)
    set(args keys --data "${OUT}/data")
    if(orientation STREQUAL "pt")
        list(APPEND args --portrait)
    endif()
    execute_process(COMMAND "${LAB}" ${args} RESULT_VARIABLE code OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "zorvo-lab keys (${orientation}): exit ${code}:\n${err}")
    endif()
    foreach(line "a " "space " "step ")
        string(FIND "\n${out}" "\n${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "zorvo-lab keys (${orientation}) printed no \"${line}\" line:\n${out}")
        endif()
    endforeach()
    file(WRITE "${OUT}/keys-${orientation}.txt" "${out}")
endforeach()
