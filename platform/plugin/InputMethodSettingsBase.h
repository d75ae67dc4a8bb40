#pragma once

#include <QString>
#include <QStringList>

#include "platform/sdk/im/MAbstractInputMethodSettings.h"

class QGraphicsWidget;

// The keyboard's settings object as a settings front end sees it: besides the framework's page,
// a page without content whose settings are read and written by number (the setting type id).
// Header-only, so that a front end that loads the plugin needs nothing of it but this file.
class ZorvoInputMethodSettingsBase : public MAbstractInputMethodSettings {
public:
    // How a setting type id is written and read.
    enum ControlKind {
        kNoControl = 0,
        kOnOff = 1,
        kInteger = 2,
        kChoice = 3,
        kText = 4,
    };

    // Nonzero when the settings could be reached (an engine runs or could be started).
    virtual int CreateSettingsInterface(QGraphicsWidget* parent = nullptr) = 0;
    // The third value is not used.
    virtual void SetControlValue(int id, int value, int unused = 0) = 0;
    // 0 for an id without a setting.
    virtual int GetControlValue(int id) = 0;
    // The text of a text id; empty for others.
    virtual QString GetTextValue(int id) = 0;
    // The item texts of a choice; empty for others.
    virtual QStringList GetListItems(int id) = 0;
    // What the id stands for: the setting's name (the per-style ones under the current trace
    // style's key) and its kind; empty and kNoControl for an id without a setting.
    virtual QString GetControlName(int id) = 0;
    virtual int GetControlKind(int id) = 0;
};
