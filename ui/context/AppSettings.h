#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "ui/props/PropInterfaces.h"
#include "ui/props/PropModels.h"
#include "ui/runtime/RefCounted.h"

class ZvAppContext;
class ZvConfig;

// The UI's own settings on the settings screen: one configuration-backed property per key of the
// configuration with its model, the language settings and the finger-trace style, and every trace
// style's own settings, all in the engine's registry. Made once by the context after the engine
// and the trace styles exist; the properties and models live in the registry. UI thread only.
class ZvAppSettings : public RefCounted {
public:
    explicit ZvAppSettings(const RefPtr<ZvAppContext>& context);
    ~ZvAppSettings() override;
    ZvAppSettings(const ZvAppSettings&) = delete;
    ZvAppSettings& operator=(const ZvAppSettings&) = delete;

    // Registers everything, then saves the configuration so that the defaults written reach the
    // file at once. Without a registry nothing is registered.
    virtual void Register();

    void AddDebugSettings();
    void AddLanguageSettings();
    void AddTraceSettings();
    void AddConfigBool(const QString& key, int labelIndex, bool defaultValue);
    void AddConfigInt(const QString& key, int labelIndex, const ZvPropRange& range,
                      int defaultValue);
    void AddConfigChoice(const QString& key, int labelIndex, const QString& defaultText);

private:
    RefPtr<ZvAppContext> context;
    ZvPropRef<IZvProps> props;
    RefPtr<ZvConfig> config;
};

// The models of the application settings: a label index chooses their texts and, for some, an
// action that applies a new value to the running keyboard at once. An action runs with what the
// property holds after the write (a value outside the range arrives clamped); a missing target
// (no panel, no tracer manager, no swipe recognizer) is skipped and the value stays stored. An
// index outside the tables gives empty texts and no action.

class ZvPropModelAppBinary : public ZvPropModelBinary {
public:
    enum Label {
        kGridLines = 0,
        kDrawRegions = 1,
        kConsoleLog = 2,
        kFileLog = 3,
        kMoveGlow = 4,
        kIdleFade = 5,
        kGlowRotation = 6,
        kPanOvershoot = 7,
        kChoiceAutoHide = 8,
        kChoiceSwitchIn = 9,
        kChoiceSwitchOut = 10,
        kChoiceSwitchBetween = 11,
        kPanelFrame = 12,
    };

    // Runs Commit: the action applies the stored value.
    ZvPropModelAppBinary(const RefPtr<ZvAppContext>& context, const ZvPropRef<IZvProp>& prop,
                         int labelIndex);
    ~ZvPropModelAppBinary() override;

    void InitTexts() override;
    void SetChecked(bool on) override;

private:
    RefPtr<ZvAppContext> context;
    int32_t labelIndex;
};

class ZvPropModelAppInt : public ZvPropModelInt {
public:
    enum Label {
        kTraceLength = 0,
        kSwipeFinish = 1,
        kSwipeTimeout = 2,
        kSwipeInit = 3,
        kSwipeStart = 4,
        kSwipeAngle = 5,
        kGlowShow = 6,
        kGlowHide = 7,
    };

    // Runs Commit: the action applies the stored value.
    ZvPropModelAppInt(const RefPtr<ZvAppContext>& context, const ZvPropRef<IZvProp>& prop,
                      int labelIndex);
    ~ZvPropModelAppInt() override;

    void InitTexts() override;
    void SetValue(int value) override;

private:
    RefPtr<ZvAppContext> context;
    int32_t labelIndex;
};

class ZvPropModelAppSelectableString : public ZvPropModelSelectableString {
public:
    enum Label { kSwitchGesture = 0, kLocale = 1 };

    // The switch gesture offers "swipe", "zorvo" and "none"; the locale offers the installed
    // languages' locale codes and is set to the help language's code at once (announced when
    // that changes it). Neither applies anything here.
    ZvPropModelAppSelectableString(const RefPtr<ZvAppContext>& context,
                                   const ZvPropRef<IZvProp>& prop, int labelIndex);
    ~ZvPropModelAppSelectableString() override;

    void InitTexts() override;
    // An index outside the options changes neither the store nor the keyboard.
    void SetSelected(int index) override;

    // The adapter's gesture mode of each switch-gesture option, in option order.
    static int GestureModeAt(int index);

private:
    QList<QString> Locales() const;

    RefPtr<ZvAppContext> context;
    int32_t labelIndex;
};
