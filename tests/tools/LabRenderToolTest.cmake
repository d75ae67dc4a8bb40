# One case of the tests of "zorvo-lab render" and "zorvo-lab bubbles": TOOL (zorvo-lab), CASE, DATA (the generated data
# folder) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# The render starts a GUI application on the offscreen platform, whose screen is never freed.
if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:fast_unwind_on_malloc=0")
else()
    set(ENV{ASAN_OPTIONS} "fast_unwind_on_malloc=0")
endif()
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/offscreen-leaks.supp")

get_filename_component(data_dir "${DATA}" ABSOLUTE)

if(CASE STREQUAL "lab-render-generated")
    # The generated data's fonts load through the loader and complete every configured kind.
    expect_success(render --data ${DATA} --out ${WORK}/sheet.png)
    foreach(line
            "font DejaVuSans: DejaVu Sans \\(${data_dir}/DejaVuSans.ttf\\)"
            "font DejaVuSans-Bold: DejaVu Sans \\(${data_dir}/DejaVuSans-Bold.ttf\\)"
            "UI font: DejaVu Sans, 12 pt [^\n]*"
            "kind 0 font.text +DejaVu Sans, 12 pt, bold no, [^\n]*"
            "kind 2 font.choicelist.default +DejaVu Sans, 15 pt, bold yes, [^\n]*"
            "kind 6 font.keytext.large +DejaVu Sans, [^\n]*"
            "sheet: 660 x 640 written to ${WORK}/sheet.png")
        if(NOT run_out MATCHES "(^|\n)${line}\n")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    file(READ ${WORK}/sheet.png signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "sheet.png is no PNG (${signature})")
    endif()
elseif(CASE STREQUAL "lab-render-no-font")
    # A data folder without the font files: the loader refuses, and nothing is written.
    file(COPY ${DATA}/ZorvoConfig.ini DESTINATION ${WORK}/data)
    expect_failure("the font 'DejaVuSans' does not load from the data prefix ${WORK}/data/"
        render --data ${WORK}/data --out ${WORK}/sheet.png)
    if(EXISTS ${WORK}/sheet.png)
        message(FATAL_ERROR "a sheet was written without fonts")
    endif()
elseif(CASE STREQUAL "lab-bubbles-generated")
    # The generated glow tinted by its colour key; the key bubble at full opacity, the text
    # bubble at 0.8 and 90 % of the 480 px keyboard; after hiding, the key bubble waits in its
    # pool and the text bubble is gone.
    expect_success(bubbles --data ${DATA} --out ${WORK}/out)
    expect_lines(
        "glow key: glow-#55e0ff192"
        "key bubble: level 1, opacity 1, 80 x 120"
        "text bubble: level 1, opacity 0.8, [0-9]+ x [0-9]+, text at most 432 px wide"
        "hidden: pool 1, text bubbles 0"
        "pooled: the key bubble"
        "sheet: 480 x 240 written to ${WORK}/out/key-bubble.png"
        "sheet: 480 x 240 written to ${WORK}/out/text-bubble.png")
    foreach(sheet key-bubble text-bubble)
        file(READ ${WORK}/out/${sheet}.png signature LIMIT 8 HEX)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            message(FATAL_ERROR "${sheet}.png is no PNG (${signature})")
        endif()
    endforeach()
elseif(CASE STREQUAL "lab-bubbles-no-glow")
    # A data folder with its fonts but without images: the glow is refused, nothing is written.
    file(COPY ${DATA}/ZorvoConfig.ini ${DATA}/DejaVuSans.ttf DESTINATION ${WORK}/data)
    expect_failure("the glow image 'glow' does not load from ${WORK}/data/images"
        bubbles --data ${WORK}/data --out ${WORK}/out)
    if(EXISTS ${WORK}/out/key-bubble.png)
        message(FATAL_ERROR "a sheet was written without the glow")
    endif()
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
