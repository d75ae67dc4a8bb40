# One case of the tests of "zorvo-lab config": TOOL (zorvo-lab), CASE, DATA (the generated data
# folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

get_filename_component(data_dir "${DATA}" ABSOLUTE)

if(CASE STREQUAL "lab-config-generated")
    # The factory copy as the keyboard starts with it: every default, absolute folders ending in
    # "/", the language database in the data folder; saved and read back whole.
    expect_success(config --data ${DATA} --user ${WORK}/user --save ${WORK}/saved.ini)
    foreach(line
            "132 keys"
            "dir.data: ${data_dir}/"
            "dir.user: ${WORK}/user/"
            "datadir.prefix: \\* \\(the data prefix ${data_dir}/\\)"
            "data search path: ${WORK}/user/data/;${data_dir}/"
            "kb.idle.timeout: 15000 ms"
            "font.text: \\*;16px, 12 pt at 96 dpi"
            "choice.item.text.margin: left 150, right 150, top 20, bottom 25"
            "EnglishUS.qdb.le: ${data_dir}/EnglishUS.qdb.le"
            "saved to ${WORK}/saved.ini: 132 keys written, 132 read back, the same table")
        if(NOT run_out MATCHES "(^|\n)${line}\n")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    file(READ ${WORK}/saved.ini text)
    if(NOT text MATCHES "^bh=0\n" OR NOT text MATCHES "\ndir\\.user=${WORK}/user/\n")
        message(FATAL_ERROR "unexpected saved copy:\n${text}")
    endif()
elseif(CASE STREQUAL "lab-config-user-copy")
    # A language database in the user's data copy is found before the factory one.
    file(WRITE ${WORK}/user/data/EnglishUS.qdb.le "copy")
    expect_success(config --data ${DATA} --user ${WORK}/user)
    if(NOT run_out MATCHES "\nEnglishUS.qdb.le: ${WORK}/user/data/EnglishUS.qdb.le\n")
        message(FATAL_ERROR "the user's copy was not found first:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-config-bad-file")
    expect_failure("ZorvoConfig.ini' no such file" config --data ${WORK} --user ${WORK}/user)
    file(WRITE ${WORK}/ZorvoConfig.ini "")
    expect_failure("cannot be read, or is empty" config --data ${WORK} --user ${WORK}/user)
    file(WRITE ${WORK}/ZorvoConfig.ini "a=1\n")
    expect_failure("cannot be written" config --data ${WORK} --user ${WORK}/user
        --save ${WORK}/no/such/folder/x.ini)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
