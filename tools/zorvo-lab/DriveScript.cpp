/*
 * Plays script lines against a running engine and prints the field and the choices after a step.
 * Run turns a line into engine calls; gestures become pen samples sent by Touch, with Pass moving
 * the given clock between them in steps of at most 10 ms. Nearly every step ends in Settle, which
 * pumps events until the trace analysis is idle, so the next step starts from a finished state.
 * Begin must succeed before the first Run, and End closes the run and reports the text. The engine
 * and the field model are global, and the session's methods share them.
 */
#include "DriveScript.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <sstream>
#include <thread>

#include "dbm/Dbm.h"
#include "runtime/Array.h"
#include "runtime/Charset.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsManager.h"
#include "runtime/Str.h"
#include "runtime/qt/host/EditorModel.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/ChoiceManager.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/EngineLanguages.h"
#include "statemachine/StateMachine.h"
#include "trace/IPAnalyzer.h"

namespace zorvo {

namespace {

// The longest piece of virtual time passed at once, and also the time between two samples of a
// stroke.
constexpr int kStepMs = 10;
// A tap rests this long on its key; after a pen-up the driver lets the join wait run out.
constexpr int kTapHoldMs = 60;
constexpr int kJoinWaitMs = 300;
// Long enough for a held key to show its alternatives: the guard, then the second hold decision.
constexpr int kAlternativesHoldMs = 1500;
// How far a stroke moves between two samples: a quarter of a key.
constexpr int kStrokeStepsPerKey = 4;
// Together these samples keep the pen on the last key for 30 ms of virtual time.
constexpr int kEndRestSamples = 3;
constexpr int kPenDown = 0;
constexpr int kPenMove = 1;
constexpr int kPenUp = 2;
// This is real time, because the analyzer is waited for by the wall clock while the virtual clock
// stands still.
constexpr auto kPollInterval = std::chrono::microseconds(200);
// The kind of a word the user adds by hand; the steps forward from the first help page.
constexpr int kAddedWordKind = 5;
constexpr int kHelpPageSteps = 8;

// ToUtf8 hands over a buffer that is copied and then freed here. A null result becomes an empty
// string.
std::string Utf8Of(const Str& text) {
    char* bytes = text.ToUtf8(nullptr, -1);
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

Str StrOfUtf8(const std::string& text) {
    Str result;
    result.SetUtf8(text.c_str(), static_cast<int>(text.size()));
    return result;
}

bool ParseInt(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be the number, so "12x" fails because parsing stops at the x. The
    // limits fit a 32-bit int and also catch overflow, where strtol returns its largest or
    // smallest value. On failure the caller's value is left as it was.
    if (end == nullptr || *end != '\0' || parsed < -1000000000L || parsed > 1000000000L) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// The characters of a UTF-8 word.
std::wstring Characters(const std::string& word) {
    const Str text = StrOfUtf8(word);
    return std::wstring(text.GetBufferPointer(), static_cast<size_t>(text.GetLength()));
}

// Whether the key types the character when tapped: its first character, shifted or not.
bool IsFirstCharacterOfKey(const ZVDbm& dbm, int key, wchar_t character) {
    // The key table gives characters as bytes of the current charset, so the character is
    // converted before it is compared.
    const unsigned char code = UnicodeToCodePageByte(character, CurrentCharset);
    for (bool shifted : {false, true}) {
        ByteString chars;
        const int keyCode = dbm.GetKeyChars(key, &chars, shifted, shifted, false);
        // A key with a key code of its own, or one without characters, also counts as a match. Key
        // then simply taps it and does not search for alternatives.
        if (keyCode != 0 || chars.GetLength() == 0 || chars.GetAt(0) == code) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseConfigBool(const std::string& text, ConfigBools& bools) {
    const size_t equals = text.find('=');
    // Exactly one character may follow the equals sign: in "41=1" the sign is at 2 and the length
    // is 4. An empty index is refused too.
    if (equals == std::string::npos || equals == 0 || equals + 2 != text.size() ||
        (text.back() != '0' && text.back() != '1')) {
        return false;
    }
    const std::string indexText = text.substr(0, equals);
    // Digits only, and four at most, so stoi below can neither throw nor overflow.
    if (indexText.find_first_not_of("0123456789") != std::string::npos || indexText.size() > 4) {
        return false;
    }
    bools[std::stoi(indexText)] = text.back() == '1';
    return true;
}

DriveSession::DriveSession(DriveClock& clock, std::FILE* out) : clock(clock), out(out) {}

DriveSession::~DriveSession() {
    // End clears this mark, so the engine is destroyed here only when a run stopped before End,
    // for example at a failed step.
    if (begun) {
        DestroyEngineInstance();
    }
}

const std::vector<std::string>& DriveSession::Demo() {
    // The list is built once and kept, so the returned reference stays valid after the call.
    static const std::vector<std::string> lines = {
        "setting 15 1", "trace hello", "trace world", "key .", "trace how", "tap aer", "pick 0",
    };
    return lines;
}

bool DriveSession::Begin(std::string& why) {
    // Set before the engine is created, so the destructor also cleans up after a start that fails
    // halfway.
    begun = true;
    if (CreateEngineInstance(0, Str()) == 0) {
        why = "the engine could not be created";
        return false;
    }
    SetOrientation(0, 0);
    NotifyKeyboardShown();
    // The checks below look at the state the engine reaches once it has handled the shown
    // keyboard, so its events must be pumped first.
    if (!Settle("start", why)) {
        return false;
    }
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    if (machine == nullptr || !machine->IsInputEnabled()) {
        why = "the engine started without input (no keyboard window or choice list bound)";
        return false;
    }
    // Settle takes a missing or stopped analyzer for an idle one. Without this check a trace would
    // pass as done though nothing had analyzed it.
    if (machine->GetAnalyzer() == nullptr || !machine->IsAnalyzerRunning()) {
        why = "the engine started without its trace analyzer";
        return false;
    }
    return true;
}

std::string DriveSession::End() {
    std::string why;
    NotifyKeyboardHidden();
    // The result is not used: even if the wait times out, the engine is destroyed and the text is
    // still reported.
    Settle("hide", why);
    DestroyEngineInstance();
    begun = false;
    // Read after the engine is gone, so whatever it still writes into the field while closing is
    // part of the reported text.
    const std::string committed = Utf8Of(EditorModel::Instance().GetText());
    std::fprintf(out, "committed: \"%s\"\n", committed.c_str());
    std::fflush(out);
    return committed;
}

// Returns false with a reason in why. Branches that set done go on to the common end, where the
// field is printed; branches that return directly print their own output or none. The caller
// passes why empty, since some branches read it to see whether a reason is already given.
bool DriveSession::Run(const std::string& line, std::string& why) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    // Blank lines and lines starting with # succeed without being echoed.
    if (command.empty() || command[0] == '#') {
        return true;
    }
    std::string rest;
    std::getline(words, rest);
    // Only the spaces before the argument are dropped. Those at its end stay, which matters for
    // text put in the field or compared with it.
    const size_t first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? std::string() : rest.substr(first);
    // Echoed before the step runs, so the output of a failed run ends with the step that failed.
    std::fprintf(out, "> %s\n", line.c_str());
    bool done = false;
    // A command that needs an argument and has none matches no branch, and ends in the list of
    // valid steps at the bottom.
    if (command == "trace" && !rest.empty()) {
        done = Trace(rest, why);
    } else if (command == "tap" && !rest.empty()) {
        done = true;
        // Each character is a complete press of its own, with the join wait after it, and the
        // first one that fails ends the step.
        for (wchar_t c : Characters(rest)) {
            if (!Tap(c, "tap " + rest, why)) {
                done = false;
                break;
            }
        }
    } else if (command == "key" && !rest.empty()) {
        done = Key(rest, why);
    } else if (command == "hold" && !rest.empty()) {
        done = Hold(rest, why);
    } else if (command == "pick") {
        int index = 0;
        if (!ParseInt(rest, index) || index < 0 || index > 255) {
            why = "'" + line + "': pick takes an entry index";
            return false;
        }
        done = Pick(index, line, why);
    } else if (command == "cursor") {
        int at = 0;
        if (!ParseInt(rest, at) || at < 0) {
            why = "'" + line + "': cursor takes a character offset";
            return false;
        }
        // Moving the cursor by hand ends a shown preedit where it stands, as a field does.
        EditorModel::Instance().SetSelection(at, 0);
        // The field is changed first and the engine told next, so that it finds the new cursor
        // when it looks.
        OnEditorTextChanged();
        done = Settle(line, why);
    } else if ((command == "focus" || command == "hide" || command == "show") && rest.empty()) {
        if (command == "focus") {
            OnEditorFocus();
        } else if (command == "hide") {
            NotifyKeyboardHidden();
        } else {
            NotifyKeyboardShown();
        }
        done = Settle(line, why);
    } else if (command == "layer") {
        const struct {
            const char* name;
            int layer;
        } layers[] = {{"letters", 0}, {"abc", 0}, {"numbers", 1}, {"123", 1}, {"edit", 2}};
        for (const auto& layer : layers) {
            if (rest == layer.name) {
                SetKeyboardLayer(layer.layer);
                done = Settle(line, why);
                break;
            }
        }
        // An empty why means that no name matched. A known name whose Settle failed has already
        // left its reason, which must not be replaced.
        if (!done && why.empty()) {
            why = "'" + line + "': layer takes letters (abc), numbers (123) or edit";
            return false;
        }
    } else if (command == "wait") {
        int ms = 0;
        if (!ParseInt(rest, ms) || ms < 0) {
            why = "'" + line + "': wait takes milliseconds";
            return false;
        }
        done = Pass(ms, line, why);
    } else if (command == "setting") {
        std::istringstream values(rest);
        std::string indexText;
        std::string valueText;
        int index = 0;
        int value = 0;
        values >> indexText >> valueText;
        if (!ParseInt(indexText, index) || !ParseInt(valueText, value) || index < 0 ||
            index >= kEnginePropertiesCount) {
            why = "'" + line + "': setting takes an index 0 to 22 and a value";
            return false;
        }
        int record[kEnginePropertiesCount] = {};
        int size = kEnginePropertiesCount;
        // The engine takes the settings as a whole record, so the current one is read, one entry
        // changed and all of it applied. Without the read, every other setting would be sent as 0.
        if (GetEngineProperties(record, size) == 0) {
            why = "'" + line + "': the engine has no settings";
            return false;
        }
        record[index] = value;
        ApplyEngineProperties(record, kEnginePropertiesKind);
        done = Settle(line, why);
    } else if (command == "field") {
        EditorModel::Instance().SetText(StrOfUtf8(rest));
        OnEditorTextChanged();
        done = Settle(line, why);
    } else if (command == "caps") {
        const struct {
            const char* name;
            int mode;
        } modes[] = {{"none", EditorModel::kCapitalsNone},
                     {"all", EditorModel::kCapitalsAll},
                     {"sentences", EditorModel::kCapitalsSentences},
                     {"words", EditorModel::kCapitalsWords}};
        for (const auto& mode : modes) {
            if (rest == mode.name) {
                EditorModel::Instance().SetCapitalization(mode.mode);
                done = Settle(line, why);
                break;
            }
        }
        if (!done && why.empty()) {
            why = "'" + line + "': caps takes none, all, sentences or words";
            return false;
        }
    } else if (command == "addword" && !rest.empty()) {
        if (AddUserWord(StrOfUtf8(rest), kAddedWordKind, 0) == 0) {
            why = "'" + line + "': the engine took no word";
            return false;
        }
        done = Settle(line, why);
    } else if (command == "expect") {
        // The field as the user sees it, preedit and cursor marks included; "shipped" and
        // "host" name the configuration a line holds in.
        std::string wanted = rest;
        for (const char* config : {"shipped ", "host "}) {
            // A line such as expect host "abc" is compared only while the host's list is in use.
            // In the other configuration it counts as passed without looking at the field.
            if (wanted.rfind(config, 0) == 0) {
                const bool host = std::string(config) == "host ";
                if (host != UsesHostList()) {
                    return true;
                }
                wanted = wanted.substr(std::string(config).size());
            }
        }
        // Quotes make leading and trailing spaces visible in a script. The length check keeps a
        // lone quote mark from being taken as both the opening and the closing one.
        if (wanted.size() >= 2 && wanted.front() == '"' && wanted.back() == '"') {
            wanted = wanted.substr(1, wanted.size() - 2);
        }
        const std::string shown = Shown();
        if (shown != wanted) {
            why = "'" + line + "': the field shows \"" + shown + "\"";
            return false;
        }
        std::fprintf(out, "as expected: \"%s\"\n", shown.c_str());
        std::fflush(out);
        return true;
    } else if (command == "languages" && rest.empty()) {
        return Languages();
    } else if (command == "locale") {
        std::istringstream parts(rest);
        std::string language;
        std::string country;
        std::string extra;
        parts >> language >> country >> extra;
        // The country may be left out and is then passed on empty, but a third word is an error.
        if (language.empty() || !extra.empty()) {
            why = "'" + line + "': locale takes a language and a country (or none)";
            return false;
        }
        SetLanguageForLocale(StrOfUtf8(language), StrOfUtf8(country));
        if (!Settle(line, why)) {
            return false;
        }
        std::fprintf(out, "language: %s\n", Utf8Of(GetCurrentLanguageName()).c_str());
        std::fflush(out);
        return true;
    } else if (command == "help-pages" && rest.empty()) {
        return HelpPages(why);
    } else {
        why = "'" + line +
              "': not a step (trace, tap, key, hold, pick, wait, cursor, focus, hide, show, "
              "layer, setting, field, caps, addword, expect, languages, locale, help-pages)";
        return false;
    }
    // A failed step prints no field; the caller reports the reason instead.
    if (done) {
        Print();
    }
    return done;
}

// --- languages and help pages ---

bool DriveSession::Languages() const {
    int count = 0;
    LanguageEnumerationHandle* languages = EnumerateLanguages(count);
    for (int i = 0; i < count; ++i) {
        std::fprintf(out, "language %s \"%s\" active=%d\n",
                     Utf8Of(GetEnumeratedLanguageName(languages, i)).c_str(),
                     Utf8Of(GetEnumeratedLanguageDisplayName(languages, i)).c_str(),
                     IsEnumeratedLanguageActive(languages, i) ? 1 : 0);
    }
    // The handle belongs to this method once the list is made, so it is freed after the last name
    // has been read.
    FreeLanguageEnumeration(languages);
    std::fflush(out);
    return true;
}

bool DriveSession::HelpPages(std::string& why) const {
    const Str first = GetFirstHelpPage();
    if (first.IsEmpty()) {
        why = "'help-pages': the engine has no help pages";
        return false;
    }
    std::fprintf(out, "first %s\n", Utf8Of(first).c_str());
    int atFirst = 0;
    int atLast = 0;
    // Nine pages at most: the navigator reaches the last one within as many steps.
    for (int step = 0; step < kHelpPageSteps && atLast == 0; ++step) {
        // The page is fetched in a statement of its own, because atLast must be filled before
        // printf reads it and the order of arguments is not fixed.
        const Str page = GetAdjacentHelpPage(1, atFirst, atLast);
        std::fprintf(out, "page %s atLast=%d\n", Utf8Of(page).c_str(), atLast);
    }
    std::fflush(out);
    if (atLast == 0) {
        why = "'help-pages': the last page was not reached";
        return false;
    }
    return true;
}

// --- steps ---

bool DriveSession::KeyCentre(wchar_t character, int& x, int& y) const {
    // Fails when no key carries the character or the key has no rectangle, and then leaves x and y
    // alone. Halves are cut off: a key at 100 that is 45 wide has its centre at 122.
    const int key = FindKeyForCharacter(character);
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    if (key == kNoKey || GetKeyRect(key, left, top, width, height) == 0) {
        return false;
    }
    x = left + width / 2;
    y = top + height / 2;
    return true;
}

bool DriveSession::Trace(const std::string& word, std::string& why) {
    std::vector<std::pair<int, int>> points;
    // All keys are looked up before the pen goes down, so a character without a key fails the step
    // before the engine has seen any part of the stroke.
    for (wchar_t c : Characters(word)) {
        int x = 0;
        int y = 0;
        if (!KeyCentre(c, x, y)) {
            why = "'trace " + word + "': the keyboard has no key for '" +
                  Utf8Of(Str(std::wstring(1, c).c_str())) + "'";
            return false;
        }
        points.emplace_back(x, y);
    }
    return Stroke(points, "trace " + word, why);
}

bool DriveSession::Tap(wchar_t character, const std::string& step, std::string& why) {
    return HoldKey(character, kTapHoldMs, step, why);
}

bool DriveSession::Hold(const std::string& args, std::string& why) {
    std::istringstream parts(args);
    std::string name;
    std::string msText;
    std::string extra;
    parts >> name >> msText >> extra;
    int ms = 0;
    wchar_t character = 0;
    // Both parts are required and nothing may follow them; the key name takes the same forms as in
    // the key step.
    if (!ParseInt(msText, ms) || ms < 0 || !extra.empty() || !KeyCharacter(name, character)) {
        why = "'hold " + args + "': hold takes a key (as key does) and milliseconds";
        return false;
    }
    return HoldKey(character, ms, "hold " + args, why);
}

bool DriveSession::HoldKey(wchar_t character, int ms, const std::string& step, std::string& why) {
    int x = 0;
    int y = 0;
    // From here the four phases run in order, and the first that fails ends the step. A tap takes
    // 360 ms of virtual time, 60 with the pen down and 300 after it.
    if (!KeyCentre(character, x, y)) {
        why = "'" + step + "': the keyboard has no key for '" +
              Utf8Of(Str(std::wstring(1, character).c_str())) + "'";
        return false;
    }
    // The finger rests without moving: the touch screen reports no moves.
    return Touch(kPenDown, x, y, step, why) && Pass(ms, step, why) &&
           Touch(kPenUp, x, y, step, why) && Pass(kJoinWaitMs, step, why);
}

bool DriveSession::Pick(int index, const std::string& step, std::string& why) {
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    // The facade hands picks in the host's own list over as choice actions.
    if (machine != nullptr && machine->IsChoiceListActive()) {
        SelectChoiceType(index);
    } else {
        SelectChoice(index);
    }
    return Settle(step, why);
}

bool DriveSession::KeyCharacter(const std::string& name, wchar_t& character) {
    const struct {
        const char* name;
        wchar_t character;
    } named[] = {{"space", L' '}, {"backspace", L'\x08'}, {"enter", L'\x0D'}, {"shift", L'\x12'}};
    // The names stand for characters that are hard to write in a script line. Anything else must
    // be a single character, so an unknown word fails.
    for (const auto& key : named) {
        if (name == key.name) {
            character = key.character;
            return true;
        }
    }
    const std::wstring characters = Characters(name);
    if (characters.size() != 1) {
        return false;
    }
    character = characters[0];
    return true;
}

bool DriveSession::Key(const std::string& name, std::string& why) {
    wchar_t character = 0;
    if (!KeyCharacter(name, character)) {
        why = "'key " + name + "': a key is space, backspace, enter, shift or one character";
        return false;
    }
    const int key = FindKeyForCharacter(character);
    const ZVDbm* dbm = GetDbm();
    // A character without a key also goes to Tap, which reports it as missing. The tests before
    // the last one guarantee a table to look in, and letters are tapped without asking it.
    if (key == kNoKey || dbm == nullptr || std::iswalpha(character) ||
        IsFirstCharacterOfKey(*dbm, key, character)) {
        return Tap(character, "key " + name, why);
    }
    // A character that is not the first of its key is typed as a user types it: hold the key
    // until its alternatives show, lift, and pick the character among them.
    const std::string step = "key " + name;
    if (!HoldKey(character, kAlternativesHoldMs, step, why)) {
        return false;
    }
    // The list holds the alternatives whether or not a window shows them.
    const std::vector<std::string> shown = Listed();
    const std::string wanted = Utf8Of(Str(std::wstring(1, character).c_str()));
    const auto found = std::find(shown.begin(), shown.end(), wanted);
    // Not every character has to be offered by its key, so the step fails here rather than picking
    // another entry.
    if (found == shown.end()) {
        why = "'" + step + "': '" + wanted + "' is not the first character of its key, and " +
              "holding the key does not offer it";
        return false;
    }
    // The position in Listed is the engine's own index, since Listed keeps an entry for each
    // choice.
    SelectChoice(static_cast<int>(found - shown.begin()));
    return Settle(step, why);
}

// The list must hold at least one point. With a single point the pen goes down, rests and lifts on
// the same key.
bool DriveSession::Stroke(const std::vector<std::pair<int, int>>& points, const std::string& step,
                          std::string& why) {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    GetKeyRect(FindKeyForCharacter(L'a'), left, top, width, height);
    // The width of the a key sets the scale. A width of 0 would make the step 0 and the division
    // below meaningless, so a step is at least 1 px.
    const double reach = std::max(1.0, static_cast<double>(width) / kStrokeStepsPerKey);
    if (!Touch(kPenDown, points[0].first, points[0].second, step, why)) {
        return false;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = points[i].first - points[i - 1].first;
        const double dy = points[i].second - points[i - 1].second;
        // A repeated letter rests on its key for one sample.
        const int moves = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / reach)));
        // With a 48 px key the reach is 12, so a 50 px move takes 5 samples, 10 px apart. Each
        // sample is computed from the start of the segment, so rounding errors do not add up and
        // the last one lands exactly on the next key's centre.
        for (int m = 1; m <= moves; ++m) {
            const int x = points[i - 1].first + static_cast<int>(std::lround(dx * m / moves));
            const int y = points[i - 1].second + static_cast<int>(std::lround(dy * m / moves));
            if (!Pass(kStepMs, step, why) || !Touch(kPenMove, x, y, step, why)) {
                return false;
            }
        }
    }
    // The finger slows down on the last key before it lifts.
    for (int rest = 0; rest < kEndRestSamples; ++rest) {
        if (!Pass(kStepMs, step, why) ||
            !Touch(kPenMove, points.back().first, points.back().second, step, why)) {
            return false;
        }
    }
    // The join wait belongs to the stroke, so the step returns only after the engine has had that
    // time to finish the word.
    return Pass(kStepMs, step, why) &&
           Touch(kPenUp, points.back().first, points.back().second, step, why) &&
           Pass(kJoinWaitMs, step, why);
}

bool DriveSession::Touch(int action, int x, int y, const std::string& step, std::string& why) {
    TouchInput(0, action, x, y, 0, 0);
    // Settling after each sample lets the analyzer finish it before the next one arrives, so the
    // result does not depend on how fast its thread runs.
    return Settle(step, why);
}

bool DriveSession::Pass(int ms, const std::string& step, std::string& why) {
    // A wait of 25 ms becomes steps of 10, 10 and 5, with events handled after each, so that a
    // timer's effects are in place before time goes on. A wait of 0 does nothing and succeeds.
    for (int passed = 0; passed < ms; passed += kStepMs) {
        clock.Advance(std::min(kStepMs, ms - passed));
        if (!Settle(step, why)) {
            return false;
        }
    }
    return true;
}

bool DriveSession::Settle(const std::string& step, std::string& why) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        // Fetched again in each round, because the events pumped below run engine code and an old
        // pointer might no longer hold.
        const ZVStateMachine* machine = ZVStateMachine::GetInstance();
        ZVCIPAnalyzer* analyzer = machine != nullptr ? machine->GetAnalyzer() : nullptr;
        // This is read before the events are pumped. The other way round, the analyzer could post
        // an event and go idle between the two, and that event would be left in the queue.
        const bool idle =
            analyzer == nullptr || !analyzer->IsRunning() || analyzer->GetEventQueue().IsIdle();
        // Events posted before the analyzer went idle are all queued by now.
        if (clock.PumpEvents() == 0 && idle) {
            return true;
        }
        // A round that handled events is not the end, since they may have led to new ones or to
        // more analysis. The limit is in real time and ends a wait that would otherwise go on
        // forever.
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "'" + step + "': no answer from the trace analysis within " +
                  std::to_string(kAnswerWaitMs / 1000) + " s";
            return false;
        }
        // The pause is only for a busy analyzer; when events were just handled, the next round
        // starts at once.
        if (!idle) {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
}

// --- output ---

std::vector<std::string> DriveSession::Listed() {
    std::vector<std::string> listed;
    ZVObjectFactory* factory = GetObjectFactory();
    const ChoiceManager* manager = factory != nullptr ? factory->GetChoiceManager() : nullptr;
    for (int i = 0; manager != nullptr && i < manager->GetCount(); ++i) {
        const Str* text = manager->GetChoice(static_cast<unsigned>(i));
        // A missing text still takes its place as an empty entry, so positions here match the
        // indexes that SelectChoice takes.
        listed.push_back(text != nullptr ? Utf8Of(*text) : std::string());
    }
    return listed;
}

bool DriveSession::UsesHostList() {
    const ZVCSettingsManager* settings = GetSettingsManager();
    // Without a settings manager the answer is no, so a line marked "shipped" is the one that is
    // compared.
    return settings != nullptr && settings->GetBool(kConfigWordSuggestion, false);
}

std::string DriveSession::Shown() {
    return EditorModel::Instance().Describe();
}

// Unlike Listed, this gives nothing while no list is showing or active, because it describes what
// the user could pick from.
std::vector<std::string> DriveSession::Choices() const {
    std::vector<std::string> choices;
    const ZVStateMachine* machine = ZVStateMachine::GetInstance();
    ZVObjectFactory* factory = GetObjectFactory();
    const ZVChoiceListController* controller =
        factory != nullptr ? factory->GetChoiceListController() : nullptr;
    // The engine's own list while its window shows, or the host's list while it is active.
    if (machine == nullptr || controller == nullptr ||
        !(controller->IsVisible() || machine->IsChoiceListActive())) {
        return choices;
    }
    const ChoiceManager* manager = factory->GetChoiceManager();
    for (int i = 0; manager != nullptr && i < manager->GetCount(); ++i) {
        const Str* text = manager->GetChoice(static_cast<unsigned>(i));
        choices.push_back(text != nullptr ? Utf8Of(*text) : std::string());
    }
    return choices;
}

std::string DriveSession::DescribeField() const {
    return "text: \"" + EditorModel::Instance().Describe() + "\"";
}

std::string DriveSession::DescribeChoices() const {
    const std::vector<std::string> choices = Choices();
    if (choices.empty()) {
        return std::string();
    }
    std::string line = "choices:";
    for (size_t i = 0; i < choices.size(); ++i) {
        // The number before each entry is the index that pick takes, as in "choices: 0:how 1:hot".
        line += " " + std::to_string(i) + ":" + choices[i];
    }
    return line;
}

void DriveSession::Print() const {
    std::fprintf(out, "%s\n", DescribeField().c_str());
    const std::string choices = DescribeChoices();
    // The choices line is left out when there is nothing to pick, so a step then prints only the
    // field.
    if (!choices.empty()) {
        std::fprintf(out, "%s\n", choices.c_str());
    }
    // Flushed after each step, so the output is complete up to that step when a message follows on
    // the error stream.
    std::fflush(out);
}

}  // namespace zorvo
