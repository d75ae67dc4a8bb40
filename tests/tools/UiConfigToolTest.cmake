# One case of the tests of "zorvo-data ui-config" and "check-ui-config": TOOL, CASE, DATA (the
# generated data folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

if(CASE STREQUAL "ui-config-factory")
    # The build's factory copy checks clean, and the tool writes it again byte for byte.
    expect_success(check-ui-config ${DATA}/ZorvoConfig.ini)
    if(NOT run_out STREQUAL "132 keys, 0 missing, 0 unparsable\n")
        message(FATAL_ERROR "unexpected check:\n${run_output}")
    endif()
    expect_success(ui-config ${WORK}/ZorvoConfig.ini)
    file(SHA256 ${DATA}/ZorvoConfig.ini original)
    file(SHA256 ${WORK}/ZorvoConfig.ini again)
    if(NOT original STREQUAL again)
        message(FATAL_ERROR "ui-config does not write the factory copy again")
    endif()
    file(READ ${WORK}/ZorvoConfig.ini text)
    if(NOT text MATCHES "^bh=0\nbubble\\.key\\.curve\\.hide=OutQuad\n" OR
       NOT text MATCHES "\ndir\\.data=\ndir\\.user=\n" OR
       NOT text MATCHES "\nzorvo\\.shutdown\\.onhide=0\n$")
        message(FATAL_ERROR "unexpected factory copy:\n${text}")
    endif()
elseif(CASE STREQUAL "ui-config-bad-values")
    # A copy with two rows gone and five values that their readers would replace.
    file(READ ${DATA}/ZorvoConfig.ini text)
    string(REPLACE "bh=0\n" "" text "${text}")
    string(REPLACE "kb.fps=0\n" "" text "${text}")
    string(REPLACE "effect.warn.color=white" "effect.warn.color=sunset" text "${text}")
    string(REPLACE "bubble.key.curve.hide=OutQuad" "bubble.key.curve.hide=Wobble" text "${text}")
    string(REPLACE "dims.help=pt=300x400" "dims.help=pt=300X400" text "${text}")
    string(REPLACE "font.text=*;16" "font.text=*;16;bold" text "${text}")
    string(REPLACE "kb.idle.timeout=15000" "kb.idle.timeout=15s" text "${text}")
    file(WRITE ${WORK}/ZorvoConfig.ini "# edited by hand\n[main]\nown.key=1\n${text}")
    expect_failure("131 keys, 2 missing, 5 unparsable\n" check-ui-config ${WORK}/ZorvoConfig.ini)
    foreach(line
            "missing: bh"
            "missing: kb.fps"
            "unparsable colour: effect.warn.color=sunset"
            "unparsable curve: bubble.key.curve.hide=Wobble"
            "unparsable size: dims.help=pt=300X400.ls=300x400"
            "unparsable font: font.text=\\*.16.bold"
            "unparsable int: kb.idle.timeout=15s")
        if(NOT run_out MATCHES "${line}\n")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "ui-config-bad-file")
    file(WRITE ${WORK}/empty.ini "")
    expect_failure("empty, not a configuration" check-ui-config ${WORK}/empty.ini)
    expect_failure("cannot read" check-ui-config ${WORK}/missing.ini)
    expect_failure("cannot write" ui-config ${WORK}/no/such/folder/ZorvoConfig.ini)
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
