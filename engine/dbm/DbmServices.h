#pragma once

#include "runtime/Str.h"

// What the dictionaries call of the services above them. Each is a narrow face that the service
// implements and the engine's composition root hands out; every accessor answers null while the
// service is missing.

// The editor field, as the application integration of the state machine reports it.
class ZVFieldQueries {
public:
    // A key-code table position as the editor wants it.
    virtual int TranslateKeyCode(int position) = 0;
    // The editor's field setting, and whether its field is a password, URL or e-mail field.
    virtual int GetFieldSetting() = 0;
    virtual bool IsRestrictedField() = 0;

protected:
    ~ZVFieldQueries() = default;
};
ZVFieldQueries* GetFieldQueries();

// The usage report of a language switch; null when "config.dat" asks for no usage reports.
class ZVLanguageReports {
public:
    virtual void ReportLanguageChanged(const Str& language) = 0;

protected:
    ~ZVLanguageReports() = default;
};
ZVLanguageReports* GetLanguageReports();

// The context prediction, told the English name of the language after every successful switch.
class ZVPredictionSwitch {
public:
    virtual void Enable(const Str& language) = 0;

protected:
    ~ZVPredictionSwitch() = default;
};
ZVPredictionSwitch* GetPredictionSwitch();

// The usage statistics of the user words: each real addition and each removal by the user.
class ZVUserWordReports {
public:
    virtual void CountUserWordAdded(const Str& word, bool gesture, bool contact) = 0;
    virtual void CountUserWordRemoved(const Str& word, bool gesture, bool contact) = 0;

protected:
    ~ZVUserWordReports() = default;
};
ZVUserWordReports* GetUserWordReports();

// The context prediction's learned data about user words.
class ZVPredictionWords {
public:
    // The user-word entry of that index is gone (it may be reused for another word).
    virtual void InvalidateUdbWord(unsigned index) = 0;
    // Forget everything learned (the user's words were all deleted).
    virtual void ClearDynamicModels() = 0;

protected:
    ~ZVPredictionWords() = default;
};
ZVPredictionWords* GetPredictionWords();

// The state machine's command text, which carries the argument of a command key to the host
// services.
class ZVCommandText {
public:
    virtual void SetCommandText(const Str& text) = 0;
    virtual const Str& GetCommandText() const = 0;

protected:
    ~ZVCommandText() = default;
};
// Null without a state machine.
ZVCommandText* GetCommandText();

// The keyboard window, whose elements come from the current keyboard's display records: it
// builds them again after every keyboard load.
class ZVKeyboardWindow {
public:
    virtual void BuildDisplayables() = 0;

protected:
    ~ZVKeyboardWindow() = default;
};
// The input-window controller; null without one.
ZVKeyboardWindow* GetKeyboardWindow();
// Tells the keyboard-layer listeners that the keyboards were loaded (on the UI thread, later when
// called from another); nothing without a state machine.
void NotifyKeyboardLayerListeners();
