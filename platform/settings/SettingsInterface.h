#pragma once

#include <QString>
#include <QStringList>

#include "platform/sdk/touch/MWidget.h"
#include "ui/context/SettingsBase.h"

// The settings as the platform's settings application reaches them: a widget without content
// over the same value models as the settings page, each setting read and written by its setting
// type id. A write goes through the model, so it is stored, announced and saved as a change made
// on the page. The per-style ids (8 to 12) follow the current trace style at every call. UI
// thread only.
class ZorvoSettingsInterface : public MWidget, public ZvSettingsBase {
public:
    enum Id {
        kAutoSpace = 0,
        kAutoCaps = 1,
        kPrediction = 2,
        kOperation = 3,
        kWordTimeout = 4,
        kTraceLength = 6,
        kTraceStyle = 7,
        kTraceColor = 8,
        kTraceAlpha = 9,
        kTraceThickness = 10,
        kTraceFadeOut = 11,
        kTraceExpiry = 12,
        kLanguage = 13,
        kVersionText = 14,
        kBuildStampText = 15,
        kDistributionText = 16,
        kShowSuggestion = 17,
        kAutoCorrection = 18,
    };

    ZorvoSettingsInterface(const RefPtr<ZvAppContext>& context, QGraphicsItem* parent = nullptr);
    ~ZorvoSettingsInterface() override;

    // Builds nothing.
    bool BuildPage() override;

    // Any non-zero value turns an on/off setting on; ids without a setting are ignored. A value
    // outside a range is the model's to clamp.
    void SetControlValue(int id, int value, int unused = 0);
    int GetControlValue(int id);
    // The options of ids 7, 8 and 13 (the languages' texts rebuilt first).
    QStringList GetListItems(int id);
    QString GetTextValue(int id);
    // The model name of the id, the per-style ones under the current style's key; empty without
    // a setting. The kind is ZorvoInputMethodSettingsBase's.
    QString GetControlName(int id);
    static int GetControlKind(int id);

    // The build's constants behind ids 14 and 15.
    static QString VersionText();
    static QString BuildStampText();
};
