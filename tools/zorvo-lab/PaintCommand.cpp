// zorvo-lab paint: what the engine draws. The engine starts as "drive" starts it, its keyboard
// window and its choice list painting through the host's handlers with every call recorded; the
// command asks for a paint of the whole window, taps a word and asks for a paint of the list,
// and prints the calls, one line each.

#include <cstdio>
#include <string>
#include <vector>

#include "DriveHost.h"
#include "DriveScript.h"
#include "LabServices.h"
#include "PaintRecorder.h"
#include "ToolCommand.h"
#include "dbm/Dbm.h"
#include "dbm/Keyboard.h"
#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/host/EditorModel.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/InputWindowController.h"
#include "statemachine/InputWindowTexts.h"

namespace zorvo {

namespace {

constexpr const char* kDefaultWord = "hello";
// The same number is passed to SetOrientation and compared with what GetOrientation answers.
constexpr int kPortrait = 1;

// Answers the exit code 1 for a run that failed; RunPaintCommand answers 2 for arguments it does
// not know.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab paint: %s\n", message.c_str());
    return 1;
}

// The driver's factory with the host's handlers recorded.
class PaintFactory : public DriveFactory {
public:
    // Keeps references only, so both logs must outlive the factory and every handler it makes.
    PaintFactory(PaintLog& window, PaintLog& list) : window(window), list(list) {}

    // The driver's own handler is made first and goes into the recorder, which owns it from then
    // on. The engine sees only the recorder.
    ZVInputWindowHandler* CreateInputWindowHandler(int argument) override {
        return new RecordingWindowHandler(window, DriveFactory::CreateInputWindowHandler(argument));
    }
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        return new RecordingChoiceListHandler(list, DriveFactory::CreateChoiceListHandler());
    }

private:
    PaintLog& window;
    PaintLog& list;
};

// Puts a backslash before quotes and backslashes, so that the end of a text stays clear in the
// printed line: a"b becomes "a\"b". Other characters, line breaks among them, pass unchanged.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A rectangle of left, top, right, bottom as x,y,w,h.
std::string Box(const std::vector<int>& ints, size_t at) {
    // Needs four numbers from at onwards. The edges 10, 20, 110, 60 print as 10,20,100,40: the
    // width is 110 - 10 and the height 60 - 20.
    return std::to_string(ints[at]) + "," + std::to_string(ints[at + 1]) + "," +
           std::to_string(ints[at + 2] - ints[at]) + "," +
           std::to_string(ints[at + 3] - ints[at + 1]);
}

std::string Point(const std::vector<int>& ints, size_t at) {
    return std::to_string(ints[at]) + "," + std::to_string(ints[at + 1]);
}

std::string Hex(int value) {
    char text[16];
    // The cast keeps the bits of a negative number, so -1 prints as 0xFFFFFFFF. That is ten
    // characters and the closing zero, well within the buffer.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A colour as the engine handed it: an id of the colour table, or else an ARGB value.
std::string Colour(int value) {
    // An opaque ARGB colour such as 0xFF000000 is negative as an int, so it fails the first test
    // and prints in hex.
    return value >= 0 && value <= ZVInputWindowHandler::kLastColorId ? std::to_string(value)
                                                                     : Hex(value);
}

// A call as it was made: its name and numbers.
std::string Plain(const PaintCall& call) {
    // Serves the calls that the print functions have no wording for. FinishPaint with the value 1
    // comes out as "FinishPaint 1"; a text, when there is one, stands before the numbers.
    std::string line = call.name;
    if (!call.text.empty()) {
        line += " " + Quoted(call.text);
    }
    for (int value : call.ints) {
        line += " " + std::to_string(value);
    }
    return line;
}

// What drew a text of the window: the displayables draw in list order, each text in its own
// rectangle.
struct TextSource {
    // Compared edge by edge with the rectangle of a recorded DrawText, so it has to be the one the
    // displayable draws with.
    ZVRect rect;
    const char* kind;
};

// Notes the rectangle and kind of each displayable that can draw a text, in list order, which
// PrintWindowPaint relies on to pair them with the calls.
std::vector<TextSource> TextSources(const ZVInputWindowController& window) {
    std::vector<TextSource> sources;
    for (int i = 0; i < window.GetDisplayableCount(); ++i) {
        ZVInputWindowDisplayable* shown = window.GetDisplayable(i);
        const char* kind = nullptr;
        // The first cast that succeeds decides the kind, so the plain text class is asked last and
        // cannot claim an object that one of the special classes matches. A null entry fails every
        // cast and is left out.
        if (dynamic_cast<ZVInputWindowKeyLabel*>(shown) != nullptr) {
            kind = "label";
        } else if (dynamic_cast<ZVInputWindowLangIndicator*>(shown) != nullptr) {
            kind = "language";
        } else if (dynamic_cast<ZVInputWindowReturnKey*>(shown) != nullptr) {
            kind = "return key";
        } else if (dynamic_cast<ZVInputWindowText*>(shown) != nullptr) {
            kind = "text";
        }
        if (kind != nullptr) {
            sources.push_back({shown->GetRect(), kind});
        }
    }
    return sources;
}

void PrintWindowPaint(const std::vector<PaintCall>& calls, const std::vector<TextSource>& sources) {
    // Index of the first source not yet paired with a text. It only moves forward, so two texts in
    // the same rectangle get their own kinds: with a label and then a language indicator there,
    // the first DrawText takes the label and sets this to 1, and the second starts its search at
    // the indicator.
    size_t nextSource = 0;
    for (const PaintCall& call : calls) {
        // The indexes below follow the order in which RecordingWindowHandler lists each call's
        // arguments; a change there has to be made here too.
        const std::vector<int>& v = call.ints;
        std::string line;
        if (call.name == "BeginPaint") {
            line = "begin paint";
        } else if (call.name == "EndPaint") {
            line = "end paint";
        } else if (call.name == "SetLayerA") {
            line = "layer " + std::to_string(v[0]);
        } else if (call.name == "SetClipRect") {
            line = "clip " + Box(v, 0);
        } else if (call.name == "EndLayer") {
            line = "end layer " + Box(v, 0);
        } else if (call.name == "DrawKeyboardImage") {
            // The third number is the recorder's 1 or 0 for the imageKeyboard flag.
            line = "keyboard image " + Quoted(call.text) + " layer " + std::to_string(v[0]) +
                   " shift " + std::to_string(v[1]) + (v[2] != 0 ? " (image keyboard)" : "");
        } else if (call.name == "DrawText") {
            // Stays "text" when no remaining source has exactly this rectangle; nextSource then
            // does not move, so later texts can still find theirs. The number at index 7, the
            // handler's "last" argument, is not printed.
            const char* kind = "text";
            const ZVRect drawn{v[0], v[1], v[2], v[3]};
            for (size_t s = nextSource; s < sources.size(); ++s) {
                const ZVRect& r = sources[s].rect;
                if (r.left == drawn.left && r.top == drawn.top && r.right == drawn.right &&
                    r.bottom == drawn.bottom) {
                    kind = sources[s].kind;
                    // Sources passed over on the way to this match are dropped as well: they drew
                    // nothing, or drew in another rectangle.
                    nextSource = s + 1;
                    break;
                }
            }
            // The font is the handler's number for it: its place in the window's font list.
            line = std::string(kind) + " " + Quoted(call.text) + " " + Box(v, 0) + " colour " +
                   Colour(v[4]) + " size " + std::to_string(v[5]) + " font " +
                   std::to_string(v[6]) + " align " + std::to_string(v[8]) + "," +
                   std::to_string(v[9]);
        } else if (call.name == "DrawImage") {
            line = "image " + Quoted(call.text) + " at " + Point(v, 0);
        } else if (call.name == "DrawAlignedImage") {
            line = "image " + Quoted(call.text) + " in " + Box(v, 0) + " scale " +
                   std::to_string(v[4]) + " align " + std::to_string(v[5]) + "," +
                   std::to_string(v[6]);
        } else if (call.name == "DrawImageInRect") {
            // Eleven numbers: the part of the image at 0 to 3, the target rectangle at 4 to 7,
            // then the scale mode and the two alignments.
            line = "image " + Quoted(call.text) + " part " + Box(v, 0) + " in " + Box(v, 4) +
                   " scale " + std::to_string(v[8]) + " align " + std::to_string(v[9]) + "," +
                   std::to_string(v[10]);
        } else if (call.name == "DrawKeyGlow") {
            line = "glow " + Box(v, 0) + " kind " + std::to_string(v[4]);
        } else if (call.name == "FillWindow") {
            line = "frame colour " + Colour(v[0]);
        } else if (call.name == "DrawLine") {
            // Lines and traces get their colour as a 32-bit value and not as an id of the table,
            // so it is always printed in hex, even when it is small.
            line = "line " + Point(v, 0) + " to " + Point(v, 2) + " colour " + Hex(v[4]) +
                   " width " + std::to_string(v[5]);
        } else if (call.name == "BeginTrace") {
            line = "trace from " + Point(v, 0) + " colour " + Hex(v[2]) + " width " +
                   std::to_string(v[3]);
        } else if (call.name == "AddTracePoint") {
            line = "trace to " + Point(v, 0);
        } else if (call.name == "DrawTrace") {
            line = "trace drawn";
        } else if (call.name == "InvalidateRect") {
            // A request for a later repaint, which draws nothing itself.
            line = "repaint asked " + Box(v, 0);
        } else {
            line = Plain(call);
        }
        std::printf("  %s\n", line.c_str());
    }
}

// Words the list's calls by the index order of RecordingChoiceListHandler. Names shared with the
// window's handler can carry other numbers here: index 5 of a DrawText is the font kind, not the
// size.
void PrintListPaint(const std::vector<PaintCall>& calls) {
    for (const PaintCall& call : calls) {
        const std::vector<int>& v = call.ints;
        std::string line;
        if (call.name == "BeginPaint") {
            line = "begin paint";
        } else if (call.name == "EndPaint") {
            line = "end paint";
        } else if (call.name == "DrawImage") {
            line = "image " + Quoted(call.text) + " at " + Point(v, 0);
        } else if (call.name == "DrawTiledImage") {
            line = "image " + Quoted(call.text) + " at " + Point(v, 0) + " tiled over " +
                   std::to_string(v[2]);
        } else if (call.name == "DrawText") {
            line = "cell " + Quoted(call.text) + " " + Box(v, 0) + " colour " + Colour(v[4]) +
                   " font kind " + std::to_string(v[5]) + " align " + std::to_string(v[6]);
        } else if (call.name == "FillPolygon") {
            line = "polygon";
            // The numbers are x, y pairs with the colour as an odd one at the end, and the
            // condition stops before it. Three points give seven numbers: i takes 0, 2 and 4, and
            // at 6 the test 7 < 7 fails.
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                line += " " + Point(v, i);
            }
            // The recorder adds the colour even when there are no points, so the list is not empty
            // here.
            line += " colour " + Colour(v.back());
        } else if (call.name == "SetBackground") {
            line = "background " + Colour(v[0]);
        } else if (call.name == "MeasureText") {
            // The font kind comes first, so the measured extent sits at 1 to 4: the width is right
            // minus left, v[3] - v[1], and the height bottom minus top, v[4] - v[2].
            line = "measure " + Quoted(call.text) + " font kind " + std::to_string(v[0]) + ": " +
                   std::to_string(v[3] - v[1]) + " x " + std::to_string(v[4] - v[2]);
        } else if (call.name == "InvalidateRect") {
            line = "window " + Box(v, 0);
        } else {
            line = Plain(call);
        }
        std::printf("  %s\n", line.c_str());
    }
}

// Handles what the engine posted to itself until nothing is left.
void PumpAll(DriveHost& host) {
    // Handling an event can post another one, so a single pass is not enough; the loop ends when a
    // pass reports no event handled.
    while (host.PumpEvents() > 0) {
    }
}

// The keyboard window as the engine paints it on the host's request.
bool PaintWindow(DriveHost& host, PaintLog& log, std::string& why) {
    // Each of these can be null, and the keyboard's name is read further down, so all are checked
    // before the window is touched.
    ZVObjectFactory* factory = GetObjectFactory();
    ZVInputWindowController* window =
        factory != nullptr ? factory->GetInputWindowController() : nullptr;
    ZVDbm* dbm = GetDbm();
    ZVOS* os = GetOS();
    if (window == nullptr || dbm == nullptr || os == nullptr ||
        dbm->GetCurrentKeyboard() == nullptr) {
        why = "the engine has no keyboard window";
        return false;
    }
    // What the host's window does when it takes its size.
    window->OnScreenResized();
    PumpAll(host);
    // Throws away what the resize and its events recorded, so that the log holds only the whole
    // paint asked for below.
    log.Take();
    // Read after the resize, when the rectangles are settled, and before the redraw whose texts
    // they have to match.
    const std::vector<TextSource> sources = TextSources(*window);
    // The pump after this lets a paint that is only posted happen before the log is taken.
    RedrawInputWindow();
    PumpAll(host);
    std::printf("keyboard window: %s, keyboard %s, screen %d x %d, %d displayables\n",
                os->GetOrientation() == kPortrait ? "portrait" : "landscape",
                Utf8(dbm->GetCurrentKeyboard()->GetKeyboardName()).c_str(), dbm->GetScreenWidth(),
                dbm->GetScreenHeight(), window->GetDisplayableCount());
    PrintWindowPaint(log.Take(), sources);
    return true;
}

// Shows the candidate lists that reached the editor model. RunPaint clears the model's records
// before the tap, so what was handed over while the session started does not appear here.
void PrintHostLists() {
    const std::vector<std::vector<EditorModel::Candidate>> lists =
        EditorModel::Instance().CandidateLists();
    if (lists.empty()) {
        std::printf("host list: none handed to the editor\n");
        return;
    }
    // There is at least one list here, as the empty case has returned above.
    const std::vector<EditorModel::Candidate>& last = lists.back();
    std::printf("host list (SetCandidateList): %zu handed, the last with %zu entries\n",
                lists.size(), last.size());
    for (size_t i = 0; i < last.size(); ++i) {
        std::printf("  entry %zu %s kind %u flags %u\n", i,
                    Quoted(Utf8(Str(last[i].text.c_str()))).c_str(), last[i].attributes.value,
                    last[i].attributes.flags);
    }
}

// Runs the whole command on one session: folders, start, field settings, the optional turn, the
// window's paint, the tap, the list's paint and the host lists. Any step that fails ends it with 1
// and a message on stderr; a choice list that does not show is a normal outcome and still gives 0.
int RunPaint(const char* dataFolder, const char* userFolder, bool portrait,
             const std::string& word) {
    const std::string problem = SetLabFolders(dataFolder, userFolder);
    if (!problem.empty()) {
        return Fail(problem);
    }
    // Declared before the host, so they are destroyed after it: the recording handlers made for
    // the host write to these logs by reference.
    PaintLog windowLog;
    PaintLog listLog;
    DriveHost host([&windowLog, &listLog] { return new PaintFactory(windowLog, listLog); });
    DriveSession session(host, stdout);
    std::string why;
    if (!session.Begin(why)) {
        return Fail(why);
    }
    // A field without automatic capitals, so that the letter layer draws as it is, and a word
    // list for taps, as the driver's demo asks for it.
    for (const char* line : {"caps none", "setting 15 1"}) {
        // The driver runs these lines as it does those of a script, and a refused line leaves its
        // reason in why.
        if (!session.Run(line, why)) {
            return Fail(why);
        }
    }
    if (portrait) {
        // The host paints what the window asked for before it turns: nothing of the landscape
        // window is left pending for the portrait one.
        RedrawInputWindow();
        PumpAll(host);
        // Drops the calls of the landscape window, which belong to no output.
        windowLog.Take();
        SetOrientation(kPortrait, 0);
        PumpAll(host);
        // Asks the engine's own services whether the turn took effect, as everything printed later
        // would otherwise describe the wrong layout.
        if (GetOS() == nullptr || GetOS()->GetOrientation() != kPortrait) {
            return Fail("the engine did not turn to portrait");
        }
    }
    if (!PaintWindow(host, windowLog, why)) {
        return Fail(why);
    }

    // The model and the list's log are both emptied here, so that the lists and the window's place
    // shown below come from this tap alone.
    EditorModel::Instance().ClearRecords();
    listLog.Take();
    std::string placed;
    if (!session.Run("tap " + word, why)) {
        return Fail(why);
    }
    // Where the list's window went, as the list placed it during the tap.
    for (const PaintCall& call : listLog.Take()) {
        // Each later call overwrites the text, so the last place the list asked for is the one
        // printed. Taking the log here also keeps the tap's calls out of the paint below.
        if (call.name == "InvalidateRect") {
            placed = "choice list window " + Box(call.ints, 0);
        }
    }
    ZVObjectFactory* factory = GetObjectFactory();
    const ZVChoiceListController* list =
        factory != nullptr ? factory->GetChoiceListController() : nullptr;
    // The list is asked to paint only while it shows; otherwise the host list printed afterwards
    // tells where the choices went.
    if (list != nullptr && list->IsVisible()) {
        PaintChoiceList();
        PumpAll(host);
        const std::vector<PaintCall> calls = listLog.Take();
        if (!placed.empty()) {
            std::printf("%s\n", placed.c_str());
        }
        std::printf("choice list paint (PaintChoiceList): %zu calls\n", calls.size());
        PrintListPaint(calls);
    } else {
        std::printf("choice list: the engine's own list does not show\n");
    }
    PrintHostLists();
    session.End();
    return 0;
}

// Options may come in any order. A folder that is not named goes on as a null pointer, and
// SetLabFolders is the first to look at it. The pointers lead into the strings of args, which stay
// unchanged until RunPaint returns.
int RunPaintCommand(const std::vector<std::string>& args) {
    const char* data = nullptr;
    const char* user = nullptr;
    bool portrait = false;
    std::string word;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // "--data" or "--user" as the last argument has no value, falls through to the last branch
        // and is told as unknown.
        if (args[i] == "--data" && hasValue) {
            data = args[++i].c_str();
        } else if (args[i] == "--user" && hasValue) {
            user = args[++i].c_str();
        } else if (args[i] == "--portrait") {
            portrait = true;
        } else if (!args[i].empty() && args[i][0] != '-' && word.empty()) {
            // Only the first word is taken; a second one, an empty argument or an unknown option
            // ends the command with 2.
            word = args[i];
        } else {
            std::fprintf(stderr, "zorvo-lab paint: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    return RunPaint(data, user, portrait, word.empty() ? kDefaultWord : word);
}

}  // namespace

// The help text names the default word itself, so it has to change together with kDefaultWord.
ZORVO_TOOL_COMMAND("paint", "--data DIR --user DIR [--portrait] [WORD]",
                   "what the engine draws: its keyboard window painted whole, then the choice "
                   "list after a tapped word (default hello), or the host list it handed over",
                   RunPaintCommand);

}  // namespace zorvo
