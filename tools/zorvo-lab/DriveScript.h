#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/SettingsManager.h"

namespace zorvo {

// The booleans of config.dat that a run changes, by index.
using ConfigBools = std::map<int, bool>;

// Gives the loaded configuration the changed booleans every time it is asked for, so that they
// hold from the first reader on.
template <typename Base>
class ConfigBoolsFactory : public Base {
public:
    explicit ConfigBoolsFactory(ConfigBools bools) : bools(std::move(bools)) {}
    ZVCSettingsManager* GetSettingsManager() override {
        ZVCSettingsManager* settings = Base::GetSettingsManager();
        if (settings != nullptr && settings->HasEntries()) {
            for (const auto& [index, value] : bools) {
                settings->SetBool(index, value);
            }
        }
        return settings;
    }

private:
    ConfigBools bools;
};

// Reads "INDEX=0|1" into the map; false for anything else.
bool ParseConfigBool(const std::string& text, ConfigBools& bools);

// What the driver needs of its host: an engine clock that only it moves, the engine timers, and
// the events that other threads posted for the state machine.
class DriveClock {
public:
    virtual ~DriveClock() = default;
    // Moves both engine clocks by ms; the engine timers due on the way fire in due order through
    // ZVOS::OnTimer, each with the clock at its due time.
    virtual void Advance(int ms) = 0;
    // Hands the events that other threads posted to the state machine; the number handled.
    virtual int PumpEvents() = 0;
};

// Runs script lines on the flat engine interface, as the engine facade would call it, over a
// text field (the host's EditorModel) and the clock. Each step writes what the field shows and
// the choice list while one shows. UI thread only; one session at a time.
//
// Lines: "trace WORD" (a stroke through the key centres of the letters), "tap LETTERS" (a tap a
// letter), "key NAME" (space, backspace, enter, shift, or a character; a character that is not
// the first of its key is held and picked among the key's alternatives), "hold KEY MS" (the pen
// rests on the key MS ms, through the analyzer), "pick N" (SelectChoiceType while the host's list
// is active, SelectChoice otherwise), "wait MS", "cursor N" (the cursor moves to offset N of the
// field, ending a shown preedit; the editor reports the change), "focus" (the editor focus
// alone), "hide" and "show" (the keyboard, on the driver's clock), "layer letters|numbers|edit"
// (abc and 123 name the first two), "setting INDEX VALUE" (the 23-int settings record),
// "field [TEXT]" (the field holds the text, cursor at its end; the editor reports the change),
// "caps none|all|sentences|words" (the field's capitals; the engine reads them at the next
// focus), "expect [shipped|host] TEXT" (the run fails unless the field shows TEXT as "text:"
// does, quotes dropped; with "host" only when the word lists go to the host's list, with
// "shipped" only when not), "addword TEXT" (a user word through the
// interface's AddUserWord), "languages" (a line per installed language: English name, native
// name, active flag), "locale LANG [COUNTRY]" (the locale's language, then the current one) and
// "help-pages" (the first help page, then a line per step forward to the last). Blank lines and
// lines starting with '#' are skipped.
class DriveSession {
public:
    // Real time a step may wait for the analyzer before it fails.
    static constexpr int kAnswerWaitMs = 10000;

    DriveSession(DriveClock& clock, std::FILE* out);
    ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // CreateEngineInstance (0, ""), SetOrientation (0), NotifyKeyboardShown. False, with why,
    // when the engine does not take input then.
    bool Begin(std::string& why);
    // One line. False, with why naming the step, for a bad line or a step whose answer did not
    // come.
    bool Run(const std::string& line, std::string& why);
    // NotifyKeyboardHidden, DestroyEngineInstance, then the line committed: "...". The
    // committed text (UTF-8).
    std::string End();

    // The text line and the choices line of the field and list now.
    std::string DescribeField() const;
    std::string DescribeChoices() const;
    // The choices the list shows (UTF-8), empty while none shows.
    std::vector<std::string> Choices() const;
    // The entries the engine put into its choice manager, shown or not.
    static std::vector<std::string> Listed();
    // The field as "text:" shows it: the preedit in brackets, the cursor as "|".
    static std::string Shown();
    // Whether the word lists go to the host's own list (config.dat boolean 41).
    static bool UsesHostList();

    // The built-in demo's lines.
    static const std::vector<std::string>& Demo();

private:
    bool Trace(const std::string& word, std::string& why);
    bool Tap(wchar_t character, const std::string& step, std::string& why);
    bool Key(const std::string& name, std::string& why);
    // "hold KEY MS": the pen rests on the key for MS ms, then lifts.
    bool Hold(const std::string& args, std::string& why);
    bool HoldKey(wchar_t character, int ms, const std::string& step, std::string& why);
    // Through SelectChoiceType while the host's list is active, else SelectChoice.
    bool Pick(int index, const std::string& step, std::string& why);
    // A key name (space, backspace, enter, shift) or one character.
    static bool KeyCharacter(const std::string& name, wchar_t& character);
    // A stroke over the screen points, a move every 10 ms, then the join wait and the answer.
    bool Stroke(const std::vector<std::pair<int, int>>& points, const std::string& step,
                std::string& why);
    bool Touch(int action, int x, int y, const std::string& step, std::string& why);
    // The analyzer idle and every posted event handled, at most kAnswerWaitMs of real time.
    bool Settle(const std::string& step, std::string& why);
    // Time passes in 10 ms steps, settling after each.
    bool Pass(int ms, const std::string& step, std::string& why);
    bool KeyCentre(wchar_t character, int& x, int& y) const;
    bool Languages() const;
    bool HelpPages(std::string& why) const;
    void Print() const;

    DriveClock& clock;
    std::FILE* out;
    bool begun = false;
};

}  // namespace zorvo
