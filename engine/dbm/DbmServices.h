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
