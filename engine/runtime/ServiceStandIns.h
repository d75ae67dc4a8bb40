#pragma once

#include "dbm/Dbm.h"

// Services of later subsystems that the object factory owns. Until its subsystem lands, a service
// is declared here with nothing but the destructor through which the factory deletes it; the
// factory creates none of them and their getters answer null (or, for those made by a creator
// operation, whatever a derived factory's creator returns). A subsystem that lands replaces its
// line here by an include of its own header and fills in the creation in ObjectFactory.cpp; the
// callers of the factory do not change.

// Subsystem 6: the keyboard-window model, the choice lists, help and statistics.
class ZVInputWindowController {
public:
    virtual ~ZVInputWindowController() = default;
};

class ZVChoiceListController {
public:
    virtual ~ZVChoiceListController() = default;
};

class ChoiceManager {
public:
    virtual ~ChoiceManager() = default;
};

class ZVCHelpDlg {
public:
    virtual ~ZVCHelpDlg() = default;
};

class HelpPageNavigator {
public:
    ~HelpPageNavigator() = default;
};

class HelpTextStore {
public:
    ~HelpTextStore() = default;
};

class ZVStatsReporter {
public:
    virtual ~ZVStatsReporter() = default;
    // The usage report of a language switch (the report text comes with the statistics).
    virtual void ReportLanguageChanged(const Str& /*language*/) {}
};

// Subsystem 5: the context prediction.
class ICpManager {
public:
    virtual ~ICpManager() = default;
    // Called at the end of every successful language switch with the English language name.
    virtual void Enable(const Str& /*language*/) {}
};

// Subsystem 1, the editor integration on Qt. (The host services are declared in
// EngineServices.h.)
class ZVApplicationIntegration {
public:
    virtual ~ZVApplicationIntegration() = default;
    // A key-code table position as the editor wants it: the base turns 40 into 0.
    virtual int TranslateKeyCode(int position) { return position == 40 ? 0 : position; }
    // The editor's field setting, and whether its field is a password, URL or e-mail field.
    virtual int GetFieldSetting() { return 0; }
    virtual bool IsRestrictedField() { return false; }
};

// The factory's extension object; no platform has one.
class ZVExtension {
public:
    virtual ~ZVExtension() = default;
};

// The UI handlers made by the platform creators (subsystem 1, UI handler interfaces on Qt).
class ZVInputWindowHandler;
class ZVChoiceListHandler;
class ZVCHelpDlgHandler;
