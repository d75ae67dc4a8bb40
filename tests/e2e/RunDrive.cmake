# The e2e script's steps through "zorvo-lab drive": -DTOOL= -DDATA= -DSCRIPT= -DOUT=
# -DCOMMITTED="text" (quoted as the driver prints it).
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${TOOL}" drive --data "${DATA}" --user "${OUT}/user" "${SCRIPT}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message(STATUS "output:\n${out}\nerrors:\n${err}")
if(NOT code EQUAL 0)
    message(FATAL_ERROR "exit ${code}")
endif()
string(FIND "${out}" "committed: ${COMMITTED}\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "expected the last line committed: ${COMMITTED}")
endif()
