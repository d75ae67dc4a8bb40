# One case of the tests of the zorvo-lab commands: TOOL, CASE, DATA (the generated data folder),
# SWIPE_DATA (the swipe keyboard's data folder; SWIPE_10K_DATA and SWIPE_50K_DATA, its 10,000 and
# 50,000-word copies) and WORK (a scratch folder) come from the command line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/RunTool.cmake)

# A swipe keyboard whose middle-row letters sit 30 pixels apart, and a swipe file over it.
function(write_swipes)
    file(WRITE ${WORK}/keyboard.json "{\"width\": 300, \"height\": 100, \"keys\": [
        {\"label\": \"a\", \"cx\": 15, \"cy\": 50}, {\"label\": \"s\", \"cx\": 45, \"cy\": 50},
        {\"label\": \"d\", \"cx\": 75, \"cy\": 50}, {\"label\": \"q\", \"cx\": 0, \"cy\": 0},
        {\"label\": \"z\", \"cx\": 30, \"cy\": 100}]}\n")
    file(WRITE ${WORK}/swipes.jsonl
        "{\"word\": \"sad\", \"points\": [[45,50,0],[30,50,40],[15,50,80],[45,50,120],[75,50,160]]}\n"
        "{\"word\": \"as\", \"points\": [[15,50,0],[45,50,30]]}\n"
        "{\"word\": \"not read\", \"points\": [[15,50,0],[45,50,30]]}\n")
endfunction()

if(CASE STREQUAL "lab-replay")
    write_swipes()
    expect_success(replay --data ${DATA} --user ${WORK}/user --first 2 ${WORK}/swipes.jsonl)
    # Each trace's candidates as the search handed them to the state machine, or "(none)".
    set(candidates "candidates: (\\(none\\)|[^ \n]+( [^ \n]+)*)\n")
    foreach(line
            "trace 0 word sad: played 5 of 5 samples, 5 pen operations, max lateness [0-9]+ ms, ${candidates}"
            "trace 1 word as: played 2 of 2 samples, 2 pen operations, max lateness [0-9]+ ms, ${candidates}"
            "\n2 traces replayed")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    if(run_out MATCHES "not read")
        message(FATAL_ERROR "--first 2 replayed a third trace:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-replay-search")
    # On the swipe keyboard's frame: a slide along the middle row, then a tap, then a slide that
    # starts right of the keyboard. Each line shows the list of its own trace's search, which
    # comes only after the machine's stroke-join wait.
    file(WRITE ${WORK}/keyboard.json "{\"width\": 360, \"height\": 215, \"keys\": [
        {\"label\": \"q\", \"cx\": 18, \"cy\": 57}, {\"label\": \"a\", \"cx\": 36, \"cy\": 104},
        {\"label\": \"l\", \"cx\": 324, \"cy\": 104}, {\"label\": \"z\", \"cx\": 72, \"cy\": 151}]}\n")
    file(WRITE ${WORK}/swipes.jsonl
        "{\"word\": \"all\", \"points\": [[36,104,0],[100,104,100],[180,104,200],[260,104,300],[324,104,400]]}\n"
        "{\"word\": \"as\", \"points\": [[36,104,0],[72,104,30]]}\n"
        "{\"word\": \"la\", \"points\": [[372,104,0],[324,104,100],[180,104,200],[36,104,300]]}\n")
    expect_success(replay --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    if(NOT run_out MATCHES "trace 0 word all: played 5 of 5 samples, 5 pen operations, max lateness [0-9]+ ms, candidates: [^(\n][^\n]*\n")
        message(FATAL_ERROR "the slide's own candidates expected in:\n${run_output}")
    endif()
    # The move onto the keyboard is the stroke's pen-down: one operation more, shown apart.
    if(NOT run_out MATCHES "trace 2 word la: played 4 of 4 samples, 5 pen operations \\(\\+1 PenDown within a PenMove\\), max lateness")
        message(FATAL_ERROR "the off-keyboard start's own pen-down expected apart in:\n${run_output}")
    endif()
    string(REGEX MATCH "trace 0 word all: [^\n]*candidates: ([^\n]*)\n" slide "${run_out}")
    set(slide_list "${CMAKE_MATCH_1}")
    string(REGEX MATCH "trace 1 word as: [^\n]*candidates: ([^\n]*)\n" second "${run_out}")
    if(NOT second OR "${CMAKE_MATCH_1}" STREQUAL "${slide_list}")
        message(FATAL_ERROR "the second trace shows the first one's list:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-trace")
    # On the swipe keyboard's frame: a slide from a along the middle row to l, and a tap on s.
    file(WRITE ${WORK}/swipes.jsonl
        "{\"word\": \"all\", \"points\": [[36,104,0],[100,104,100],[180,104,200],[260,104,300],[324,104,400]]}\n"
        "{\"word\": \"s\", \"points\": [[72,104,0]]}\n")
    expect_success(trace --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    foreach(line
            "trace 0 word all: [0-9]+ points, [2-9] rows, speed [1-9][0-9]*\n  #0 PenDown"
            "PenUp [^\n]*\ntrace 1 word s: 2 points, 1 rows, speed 0\n  #0 Tap"
            "2 traces: 1 slides \\(1 from PenDown to PenUp or MergedPenUp, 0 with a double letter\\), 1 taps, 0 other")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    expect_failure("--first takes a count"
        trace --first many --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    # The key sets of the slide, and the summary over the targets of the lexicon.
    expect_success(trace --key-sets --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    foreach(line
            "trace 0 word all: [0-9]+ points, [2-9] rows, speed [1-9][0-9]*\n  start pairs \\([0-9]+\\):"
            "\n  end keys \\([0-9]+, [0-9]+ end pairs\\):[^\n]*\n  target all: start pair al at [0-9]+, end key l at [0-9]+\n"
            "start key of the target among the start pairs: [0-1] of 1; end key among the end keys: [0-1] of 1\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # The target's score fields, or where the scorer rejected it, and the summary.
    expect_success(trace --score --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    foreach(line
            "trace 0 word all: [0-9]+ points, [2-9] rows, speed [1-9][0-9]*\n  target all: (score [0-9.]+ path [0-9.]+|rejected at key position [0-9]+)"
            "target accepted: [0-1] of 1\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "lab-decode")
    # On the swipe keyboard's frame: the same slide along the middle row twice, a tap on s, and a
    # line that is no trace.
    file(WRITE ${WORK}/swipes.jsonl
        "{\"word\": \"all\", \"points\": [[36,104,0],[100,104,100],[180,104,200],[260,104,300],[324,104,400]]}\n"
        "{\"word\": \"all\", \"points\": [[36,104,0],[100,104,100],[180,104,200],[260,104,300],[324,104,400]]}\n"
        "{\"word\": \"s\", \"points\": [[72,104,0]]}\n"
        "not a trace\n")
    expect_success(decode --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    # The slides' candidates come from the trace search; the tap types its key's letter. The
    # traces go through the machine's pen strokes as a finger's do, so each traced word reaches
    # the text with one space before the next.
    foreach(line
            "trace 0 word all: [^ \n(]+( [^ \n]+)* \\[[0-9]+ ms\\]\n"
            "trace 1 word all: [^ \n(]+( [^ \n]+)* \\[[0-9]+ ms\\]\n"
            "trace 2 word s: s \\[[0-9]+ ms\\]\n"
            "trace 3: not a trace line \\(line 4: "
            "decode: sequence "
            "\ntext: \"[Aa]ll all s\"\n"
            "\nsummary: sequence words [1-9][0-9]* traces 3 in-lexicon [1-3] top1 [0-9.]+ top4 [0-9.]+ top1-all [0-9.]+ top4-all [0-9.]+ median-ms [0-9]+ p95-ms [0-9]+ to-editor-median-ms [0-9]+ to-editor-p95-ms [0-9]+\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # Cold: the same traces, each on a fresh engine on a copy of the user folder.
    expect_success(decode --cold --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    foreach(line
            "decode: cold "
            "trace 0 word all: [^ \n(]+( [^ \n]+)* \\[[0-9]+ ms\\]\n"
            "trace 2 word s: s \\[[0-9]+ ms\\]\n"
            "\nsummary: cold words [1-9][0-9]* traces 3 ")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    expect_success(decode --first 1 --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    if(run_out MATCHES "trace 1")
        message(FATAL_ERROR "--first 1 decoded a second trace:\n${run_output}")
    endif()
    expect_failure("usage: decode" decode --data ${SWIPE_DATA} ${WORK}/swipes.jsonl)
    # A file of which no line is a trace decodes nothing: a failure, with the reason.
    file(WRITE ${WORK}/refused.jsonl "not a trace\n{\"word\": \"x\", \"points\": []}\n")
    expect_failure("every line of '[^']*refused.jsonl' was refused [(]2 lines[)]"
        decode --data ${SWIPE_DATA} --user ${WORK}/user ${WORK}/refused.jsonl)
elseif(CASE STREQUAL "lab-replay-no-keyboard")
    write_swipes()
    file(REMOVE ${WORK}/keyboard.json)
    expect_failure("cannot read the swipe keyboard"
        replay --data ${DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
    expect_failure("unknown argument '--fast'"
        replay --fast --data ${DATA} --user ${WORK}/user ${WORK}/swipes.jsonl)
elseif(CASE STREQUAL "lab-info-swipe")
    # The swipe folder loads its own main keyboard: the traces' 360 x 215 frame on the design grid.
    expect_success(info --data ${SWIPE_DATA} --user ${WORK}/user)
    foreach(line
            "languages: EnglishUS\n"
            "current language: EnglishUS \\(en-US\\), database \"EnglishUS\", [1-9][0-9]+ words"
            "main +EnglishUS-LS-Latin1 +34 keys \\(27 letters\\), 4 rows, image +360 x 215 +design 240 x 160"
            "main +EnglishUS-PT-Latin1 +34 keys \\(27 letters\\), 4 rows, image +360 x 215 +design 240 x 160"
            "number +Number-LS-Latin1 .* image +240 x 160")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "lab-keys")
    # Every key of the main keyboard inside the keyboard, the rows in order, in both
    # orientations; the step is a quarter of a key.
    foreach(orientation "" --portrait)
        expect_success(keys --data ${DATA} ${orientation})
        set(fraction "0\\.[0-9][0-9][0-9][0-9]")
        expect_lines("q ${fraction} 0\\.1250" "a ${fraction} 0\\.3750" "z ${fraction} 0\\.6250"
            "space ${fraction} 0\\.8750" "backspace ${fraction} ${fraction}"
            "enter ${fraction} ${fraction}" "shift ${fraction} ${fraction}" "\\. ${fraction} ${fraction}"
            "step 0\\.0[0-9]+")
        string(REGEX MATCH "(^|\n)a (${fraction})" a "${run_out}")
        string(REGEX MATCH "(^|\n)s (${fraction})" s "${run_out}")
        if(NOT CMAKE_MATCH_2 OR NOT a OR NOT s)
            message(FATAL_ERROR "no a or s key:\n${run_out}")
        endif()
        string(REGEX REPLACE ".* " "" ax "${a}")
        string(REGEX REPLACE ".* " "" sx "${s}")
        if(NOT ax LESS sx)
            message(FATAL_ERROR "a (${ax}) is not left of s (${sx}):\n${run_out}")
        endif()
    endforeach()
    expect_failure("--data DIR is needed" keys)
    expect_failure("unknown argument '--landscape'" keys --data ${DATA} --landscape)
    file(MAKE_DIRECTORY ${WORK}/empty)
    expect_failure("zorvo-lab keys: " keys --data ${WORK}/empty)
elseif(CASE STREQUAL "lab-help-text")
    # The generated English help page, read by the engine's help-text store.
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(help-text ${folders} JN)
    if(NOT run_out STREQUAL "The trace could not be searched. Please try again.\n")
        message(FATAL_ERROR "expected the section JN:\n${run_output}")
    endif()
    expect_success(help-text ${folders} s Deutsch)
    if(NOT run_out MATCHES "^The language Deutsch is not available")
        message(FATAL_ERROR "expected the section s with the name inserted:\n${run_output}")
    endif()
    expect_failure("no section 'Q9' in the help page" help-text ${folders} Q9)
    expect_failure("no section 'ABC'" help-text ${folders} ABC)
elseif(CASE STREQUAL "lab-help-text-missing")
    # A data folder without a help page.
    file(MAKE_DIRECTORY ${WORK}/data)
    file(COPY ${DATA}/languages.lst DESTINATION ${WORK}/data)
    expect_failure("cannot open the help page \"EnglishUS.htm\""
        help-text --data ${WORK}/data --user ${WORK}/user JN)
elseif(CASE STREQUAL "lab-words")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(words ${folders} add zorvo the)
    foreach(line "add zorvo: 0 \\(added\\)" "add the: 3 \\(a word of the language database\\)")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # Committed: a second run finds it, and the enumeration of its first keys starts with it.
    expect_success(words ${folders} add zorvo)
    if(NOT run_out MATCHES "add zorvo: 4 \\(already a user word\\)")
        message(FATAL_ERROR "the word was not kept:\n${run_output}")
    endif()
    expect_success(enum ${folders} z o)
    if(NOT run_out MATCHES "^ +[0-9]+  zorvo +user ")
        message(FATAL_ERROR "the user word is not listed first:\n${run_output}")
    endif()
    expect_success(words ${folders} list zo)
    if(NOT run_out MATCHES "^zorvo\n1 user words")
        message(FATAL_ERROR "expected the listing of zorvo:\n${run_output}")
    endif()
    expect_success(words ${folders} delete zorvo zorvo)
    if(NOT run_out MATCHES "delete zorvo: 1 \\(deleted\\)\ndelete zorvo: 0 \\(not a user word\\)")
        message(FATAL_ERROR "expected one deletion:\n${run_output}")
    endif()
    expect_failure("give add WORD..., delete WORD... or list" words ${folders} add)
    # A word longer than a user word can be is refused, and the exit status says so; the other
    # words of the call are still added. The longest word that fits is added.
    string(REPEAT "q" 33 too_long)
    string(REPEAT "q" 32 longest)
    expect_failure("add ${too_long}: refused [(]not a length of a user word: 1 to 32 letters[)]\n.*1 of 2 words refused"
        words ${folders} add ${too_long} zorvoq)
    expect_success(words ${folders} add ${longest})
    if(NOT run_out MATCHES "add ${longest}: 0 \\(added\\)")
        message(FATAL_ERROR "the longest user word was not added:\n${run_output}")
    endif()
    expect_success(words ${folders} list zorvoq)
    if(NOT run_out MATCHES "^zorvoq\n1 user words")
        message(FATAL_ERROR "the word beside the refused one was not added:\n${run_output}")
    endif()
    expect_success(words ${folders} list q)
    if(NOT run_out MATCHES "^${longest}\n1 user words")
        message(FATAL_ERROR "the refused word was kept, or the longest lost:\n${run_output}")
    endif()
elseif(CASE STREQUAL "lab-params")
    # A device speed kept from an earlier calibration: factor 1.0, the parameters of the values.
    file(WRITE ${WORK}/kept/settings.ini "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\n")
    expect_success(params --data ${DATA} --user ${WORK}/kept --value 333 --value 700 --value 1000)
    foreach(line
            "device speed: 6 ms \\(setting CPUSpeedTestTime\\)"
            "default speed/accuracy 500, time factor 1\n"
            "speed/accuracy 333: passes 1, levels 333 666 1000, suffix limits 116 116 0, word limits 1023 1023 0, watchdog 6\n"
            "speed/accuracy 700: passes 1, levels 700 925 1000, suffix limits 116 116 0, word limits 1023 1023 0, watchdog 6\n"
            "speed/accuracy 1000: passes 1, levels 1000 1000 1000, suffix limits 116 116 0, word limits 1023 1023 0, watchdog 6\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # A new user folder: the benchmark runs and the settings keep what the calibration decided.
    expect_success(params --data ${DATA} --user ${WORK}/user)
    if(NOT run_out MATCHES "device speed: [1-9][0-9]* ms \\(measured\\)")
        message(FATAL_ERROR "expected a measured device speed in:\n${run_output}")
    endif()
    file(READ ${WORK}/user/settings.ini settings)
    foreach(line "CPUSpeedTestTime = [1-9]" "InflectionFlag = 0" "Q7OperationDefault = [1-5]"
            "Q7Operation = [0-9]")
        if(NOT settings MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in settings.ini:\n${settings}")
        endif()
    endforeach()
    expect_failure("--value takes 0 to 1000, not 'fast'"
        params --data ${DATA} --user ${WORK}/user --value fast)
elseif(CASE STREQUAL "lab-align")
    # A kept calibration at the default value: a four-letter word may take one correction.
    file(WRITE ${WORK}/user/settings.ini
        "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(align ${folders} word wrod)
    foreach(line
            "typed: wrod, speed/accuracy class 3, corrections allowed 1\n"
            "key 2 'r': keys 1, letters 1, distance 1, corrections 0, waiting"
            "corrections: 1\n  kind 3 \\(transposition\\) at key position 2\n"
            "filing state: 0 \\(live\\)\ndistance: 8\nscore: [1-9][0-9]*\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    expect_success(align ${folders} word word)
    if(NOT run_out MATCHES "corrections: 0\nfiling state: 0 \\(live\\)\ndistance: 4\n")
        message(FATAL_ERROR "expected no correction:\n${run_output}")
    endif()
    # Corrections off at the lowest value: the first unrelated pair rejects the word.
    expect_success(align ${folders} --value 0 word wrod)
    if(NOT run_out MATCHES "corrections: 0\nfiling state: 1 \\(rejected\\)")
        message(FATAL_ERROR "expected a rejection:\n${run_output}")
    endif()
    expect_failure("'qqqzz' is not a word of the dictionaries" align ${folders} qqqzz ab)
    expect_failure("give WORD and TYPED" align ${folders} word)
elseif(CASE STREQUAL "lab-tap")
    # The kept calibration of lab-align: every key of a word typed goes through the tap search.
    file(WRITE ${WORK}/user/settings.ini
        "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(tap ${folders} hrllo)
    foreach(line
            "^speed/accuracy value 500 \\(class 3, default 500\\), sigma 0.00, seed 1\n"
            "\nh: [^\n]+\nhr: [^\n]+\nhrl: [^\n]+\nhrll: [^\n]+\nhrllo: hello ")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    # Frequent words typed on the key centres: every one is the first candidate.
    expect_success(tap ${folders} --accuracy 20)
    if(NOT run_out MATCHES "summary: words 20 sigma 0.00 top1 100.0% top3 100.0% page4 100.0% ms-per-key ")
        message(FATAL_ERROR "expected every word first:\n${run_output}")
    endif()
    # Misspellings typed on the key centres: where the word meant stands.
    file(WRITE ${WORK}/typos.txt "# typed intended\nhrllo hello\nkeyboad keyboard\n")
    expect_success(tap ${folders} --typos ${WORK}/typos.txt)
    foreach(line "\nhrllo → hello: at 0 " "\nkeyboad → keyboard: at [0-2] "
                 "\nsummary: typos 2 offered 2 first [0-9.]+% top3 100.0%\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    file(WRITE ${WORK}/bad-typos.txt "hrllo\n")
    expect_failure("bad-typos.txt:1: not a pair" tap ${folders} --typos ${WORK}/bad-typos.txt)
    expect_failure("give WORD..., --accuracy N or --typos FILE" tap ${folders})
    expect_failure("--sigma takes 0 to 10 key widths, not 'x'" tap ${folders} --sigma x hello)
elseif(CASE STREQUAL "lab-tap-learn")
    # Words typed exactly come first once the context rescores them, so the picks come from taps
    # scattered by --sigma (seed 1): some of these words then stand below more frequent
    # neighbours. A pick lowers or raises the tolerance, which is saved, and raises the picked
    # word's class, which the next run on the user folder still sees.
    file(WRITE ${WORK}/user/settings.ini
        "CPUSpeedTestTime = 6\nQ7OperationDefault = 500\nQ7Operation = 500\n")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(tap ${folders} --learn --sigma 0.3
        tine pane mote bade hone lode rime sate vane wade cote dint fete gird hale)
    foreach(line
            "\npicked '[a-z]+' at [1-9] \\(class 2\\)\n"
            "\ntolerance 11.000 → [0-9]+\\.[0-9]+ \\(saved [0-9]+\\)\n"
            "\nlearned: picks [0-9]+, above first [1-9][0-9]*\n")
        if(NOT run_out MATCHES "${line}")
            message(FATAL_ERROR "expected '${line}' in:\n${run_output}")
        endif()
    endforeach()
    if(NOT run_out MATCHES "\nclass of '([a-z]+)' 2 → 3\n")
        message(FATAL_ERROR "expected a picked word promoted from class 2:\n${run_output}")
    endif()
    set(promoted ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "saved [0-9]+" saves "${run_out}")
    list(GET saves -1 last)
    string(REPLACE "saved " "" last "${last}")
    file(READ ${WORK}/user/settings.ini settings)
    if(NOT settings MATCHES "FreqRangeRatio = ${last}\n")
        message(FATAL_ERROR "expected the saved tolerance ${last} in settings.ini:\n${settings}")
    endif()
    expect_success(tap ${folders} --learn ${promoted})
    if(NOT run_out MATCHES "\npicked '${promoted}' at [0-9] \\(class 3\\)\n")
        message(FATAL_ERROR "expected the learned class in the second run:\n${run_output}")
    endif()
    # Where the settings cannot be written (a folder stands in their place) the learning is not
    # kept: the run fails and names the file.
    file(MAKE_DIRECTORY ${WORK}/blocked/settings.ini)
    expect_failure("what was learned was not saved: '[^']*settings.ini' could not be written"
        tap --data ${DATA} --user ${WORK}/blocked --learn --sigma 0.3
        tine pane mote bade hone lode rime sate vane wade cote dint fete gird hale)
    # The same for the engine driven end to end, whose demo changes a setting.
    expect_failure("zorvo-lab drive: a save failed: '[^']*settings.ini' could not be written"
        drive --data ${DATA} --user ${WORK}/blocked)
elseif(CASE STREQUAL "lab-paint")
    # The generated English keyboard as the engine paints it, in each orientation: one
    # background named after the keyboard and the window's size, a label on every letter key,
    # the language indicator; then the framed list with the tapped word in a cell.
    set(sizes)
    foreach(orientation landscape portrait)
        if(orientation STREQUAL "portrait")
            set(flags --portrait)
            set(frame pt)
        else()
            set(flags)
            set(frame ls)
        endif()
        file(REMOVE_RECURSE ${WORK}/user)
        expect_success(paint --data ${DATA} --user ${WORK}/user ${flags} hello)
        if(NOT run_out MATCHES "\nkeyboard window: ${orientation}, keyboard EnglishUS, screen ([0-9]+) x ([0-9]+), ")
            message(FATAL_ERROR "expected the ${orientation} window:\n${run_output}")
        endif()
        set(size "${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
        list(APPEND sizes ${size})
        string(FIND "${run_out}" "\nchoice list paint (PaintChoiceList): " at)
        if(at EQUAL -1)
            message(FATAL_ERROR "expected the list's paint (${orientation}):\n${run_output}")
        endif()
        string(SUBSTRING "${run_out}" 0 ${at} window)
        string(SUBSTRING "${run_out}" ${at} -1 list)
        set(box "[0-9]+,[0-9]+,[1-9][0-9]*,[1-9][0-9]*")
        set(lines
            "\n  layer 0\n  clip ${box}\n  keyboard image \"EnglishUS_Standard_${size}\" layer 0 shift 0\n"
            "\n  language \"en\" ${box} "
            "\n  layer 1\n")
        foreach(letter a b c d e f g h i j k l m n o p q r s t u v w x y z)
            list(APPEND lines "\n  label \"${letter}\" ${box} ")
        endforeach()
        foreach(line IN LISTS lines)
            if(NOT window MATCHES "${line}")
                message(FATAL_ERROR "expected '${line}' in the ${orientation} window:\n${run_output}")
            endif()
        endforeach()
        string(REGEX MATCHALL "\n  keyboard image " backgrounds "${window}")
        list(LENGTH backgrounds count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "expected one background, not ${count}:\n${run_output}")
        endif()
        foreach(line "\n  image \"wcw_left_${frame}_[A-Z0-9]+\" at 0,0\n" "\n  cell \"hello\" ${box} ")
            if(NOT list MATCHES "${line}")
                message(FATAL_ERROR "expected '${line}' in the ${orientation} list:\n${run_output}")
            endif()
        endforeach()
    endforeach()
    list(GET sizes 0 landscape)
    list(GET sizes 1 portrait)
    if(landscape STREQUAL portrait)
        message(FATAL_ERROR "both orientations painted a ${landscape} window")
    endif()
    expect_failure("unknown argument '--sideways'"
        paint --data ${DATA} --user ${WORK}/user --sideways)
elseif(CASE STREQUAL "lab-predict")
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(predict ${folders} "the united")
    # The proper noun with its capital.
    if(NOT run_out MATCHES "^language EnglishUS, after \"the united\": ([^ \n]+ )*States( |\n)")
        message(FATAL_ERROR "expected States among the predictions:\n${run_output}")
    endif()
    expect_success(predict ${folders} --rescore kingdom,cat,States "the united")
    if(NOT run_out MATCHES "\nrescored: States \\([-0-9.]+\\) kingdom \\([-0-9.]+\\) cat ")
        message(FATAL_ERROR "expected States, then kingdom, then cat:\n${run_output}")
    endif()
    expect_failure("give one TEXT to predict after" predict ${folders})
    # Without the language's model: a failure that names the missing file.
    file(COPY ${DATA}/ DESTINATION ${WORK}/no-model PATTERN "*.cpe.bin" EXCLUDE)
    expect_failure("has no \"EnglishUS.cpe.bin\": no prediction model for EnglishUS"
        predict --data ${WORK}/no-model --user ${WORK}/no-model-user "the united")
    expect_failure("--rescore takes words separated by commas" predict ${folders} --rescore , x)
elseif(CASE STREQUAL "lab-predict-swipe")
    # Each swipe folder predicts from a model of its own database: a model of another database
    # (other ids, another identity) would not load, and no model at all would predict nothing.
    # The rescoring of trace candidates runs on the same model.
    foreach(folder ${SWIPE_DATA} ${SWIPE_10K_DATA} ${SWIPE_50K_DATA})
        get_filename_component(name ${folder} NAME)
        set(folders --data ${folder} --user ${WORK}/user-${name})
        expect_success(predict ${folders} "the united")
        if(NOT run_out MATCHES "^language EnglishUS, after \"the united\": ([^ \n]+ )*States( |\n)")
            message(FATAL_ERROR "${name}: expected States among the predictions:\n${run_output}")
        endif()
        expect_success(predict ${folders} --rescore cat,kingdom,States "the united")
        if(NOT run_out MATCHES "\nrescored: States \\([-0-9.]+\\) kingdom \\([-0-9.]+\\) cat ")
            message(FATAL_ERROR "${name}: expected States, then kingdom, then cat:\n${run_output}")
        endif()
    endforeach()
elseif(CASE STREQUAL "lab-enum")
    # The key pair t h with every filter open: the frequent words on it, one line each.
    set(folders --data ${DATA} --user ${WORK}/user)
    expect_success(enum ${folders} t h)
    foreach(word the that this)
        if(NOT run_out MATCHES "(^|\n) +[1-9][0-9]*  ${word} +language +class [0-9]+/[0-9]+  suffix class [0-9]+  keys t h")
            message(FATAL_ERROR "expected '${word}' on the keys t h in:\n${run_output}")
        endif()
    endforeach()
    if(NOT run_out MATCHES "\n([1-9][0-9]*) candidates in [0-9.]+ ms\n$")
        message(FATAL_ERROR "expected the count of candidates:\n${run_output}")
    endif()
    # Each word listed begins on t.
    string(REGEX MATCHALL "\n +[0-9]+  [^ ]+" listed "\n${run_out}")
    foreach(entry IN LISTS listed)
        if(NOT entry MATCHES "  [tT]")
            message(FATAL_ERROR "'${entry}' listed on the keys t h:\n${run_output}")
        endif()
    endforeach()
    # The lookup: a language word with its id, a user word, an unknown word.
    expect_success(enum ${folders} --find the)
    if(NOT run_out MATCHES "^the: 3 language database, id [1-9][0-9]*\n$")
        message(FATAL_ERROR "expected 'the' in the language database:\n${run_output}")
    endif()
    expect_success(words ${folders} add zorvo)
    expect_success(enum ${folders} --find zorvo)
    if(NOT run_out MATCHES "^zorvo: 4 user word, id [1-9][0-9]*\n$")
        message(FATAL_ERROR "expected the user word:\n${run_output}")
    endif()
    expect_success(enum ${folders} --find qqxzv)
    if(NOT run_out STREQUAL "qqxzv: 1 not found\n")
        message(FATAL_ERROR "expected the unknown word not found:\n${run_output}")
    endif()
    expect_failure("a key is given by one letter that lies on the main keyboard"
        enum ${folders} th)
    expect_failure("give a first key and maybe a second" enum ${folders})
elseif(CASE STREQUAL "lab-info-old-udb")
    # An older release's "UserData.udb" in the user folder: the open converts it, keeps the old
    # file aside, and its words are user words of the new database. Versions up to 0x3C drop the
    # words used once after the conversion.
    set(folders --data ${DATA} --user ${WORK}/user)
    foreach(version 39 3C 3E 3F)
        file(REMOVE_RECURSE ${WORK}/user)
        file(MAKE_DIRECTORY ${WORK}/user)
        execute_process(COMMAND ${WRITER} ${version} ${WORK}/user/UserData.udb
            kelpie keystone once:1 zorvo RESULT_VARIABLE written)
        if(NOT written EQUAL 0)
            message(FATAL_ERROR "the old database of version ${version} was not written")
        endif()
        file(READ ${WORK}/user/UserData.udb old HEX)
        if(version STREQUAL "39" OR version STREQUAL "3C")
            set(gone once)
            set(count 3)
        else()
            set(gone)
            set(count 4)
        endif()
        expect_success(info ${folders})
        if(NOT run_out MATCHES "user database: open, ${count} words, converted from version 0x${version}, the old file kept as ([^\n]*/UserData\\.udb\\.bad-[0-9]+-[0-9]+)\n")
            message(FATAL_ERROR "expected the conversion of version ${version}:\n${run_output}")
        endif()
        set(aside ${CMAKE_MATCH_1})
        file(READ ${aside} kept HEX)
        if(NOT kept STREQUAL old)
            message(FATAL_ERROR "the old file was not kept unchanged as ${aside}")
        endif()
        expect_success(words ${folders} list)
        if(NOT run_out MATCHES "\n${count} user words")
            message(FATAL_ERROR "expected ${count} converted words of version ${version}:\n${run_output}")
        endif()
        foreach(word kelpie keystone once zorvo)
            string(FIND "\n${run_out}" "\n${word}\n" at)
            if(word STREQUAL "${gone}" AND NOT at EQUAL -1)
                message(FATAL_ERROR "'${word}' was kept by version ${version}:\n${run_output}")
            elseif(NOT word STREQUAL "${gone}" AND at EQUAL -1)
                message(FATAL_ERROR "'${word}' was lost by version ${version}:\n${run_output}")
            endif()
        endforeach()
        # Converted once: a second open finds the current version.
        expect_success(info ${folders})
        if(NOT run_out MATCHES "user database: open, ${count} words\n")
            message(FATAL_ERROR "version ${version} was converted again:\n${run_output}")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()
