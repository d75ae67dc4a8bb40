#pragma once

#include "runtime/Array.h"

// The engine's user settings that the engine and the UI exchange, as one record.
struct EngineProperties {
    bool QuietMode;
    bool WordCompletion;
    bool EnableRubbing;
    bool EnableTipIndicator;
    bool ShowBlueChars;
    bool TrackInputSpeed;
    int DisplayTrace;
    bool AutoSpaceFlag;
    int ShowWCW;
    // The trace engine's speed/accuracy as a slider position 0 to 1000, the default at 500.
    int speed;
    int DefaultWordTimeout;
    bool EnableAutoCaps;
    bool EnableHapticFeedback;
    int CurrentActiveDisplay;
    bool EnableWordSuggestion;
    bool AutoCorrection;
    bool ShowSuggestedWordNonMGD;
    bool ShowSuggestedWordMGD;
    int Q7OperationDefault;
    bool ShowToastTips;
    bool NextWordPrediction;
    bool ShowNavigationBar;
};

// The platform handler that shows the settings dialog. Its owner ends it with Release.
class ZVCPropertiesDialogHandler {
public:
    virtual void Show() = 0;
    virtual int ShowPage() = 0;
    // Deletes the handler; returns 1.
    virtual int Release() = 0;

protected:
    virtual ~ZVCPropertiesDialogHandler() = default;
};

// The gate between the stored settings and whoever shows or changes them: hands out snapshots,
// writes changed records back in one saved edit, and tells its listeners of every change.
class ZVCPropertiesController {
public:
    class OnSettingsChangeListener {
    public:
        virtual void OnSettingsChanged(const EngineProperties& properties) = 0;

    protected:
        virtual ~OnSettingsChangeListener() = default;
    };

    ZVCPropertiesController();
    // Releases the handler; listeners are not told.
    virtual ~ZVCPropertiesController();
    ZVCPropertiesController(const ZVCPropertiesController&) = delete;
    ZVCPropertiesController& operator=(const ZVCPropertiesController&) = delete;

    // Fills every field from the settings store (nothing without one).
    void GetProperties(EngineProperties& properties) const;
    // Writes the record into the store and saves it, after mapping the slider back (the record's
    // speed field then carries the Q7Operation value) and telling the listeners. Fields that
    // equal the current snapshot leave their settings as stored.
    void SetProperties(EngineProperties& properties);

    void AddSettingsChangeListener(OnSettingsChangeListener* listener);
    void RemoveSettingsChangeListener(OnSettingsChangeListener* listener);
    // Last added first.
    void NotifySettingsChanged(const EngineProperties& properties);

    // Replaces the dialog handler by a new one from the factory and shows its page; -1 without
    // a factory or a handler.
    int ShowPropertiesDialog();
    // The same, showing the dialog itself.
    struct OpenDialog {};
    void ShowPropertiesDialog(OpenDialog);
    void ReleaseDialogHandler();

    // The slider position of a Q7Operation value around its default, and back.
    static int SpeedFromQ7Operation(int q7Operation, int q7OperationDefault);
    static int Q7OperationFromSpeed(int speed, int q7OperationDefault);

private:
    ZVCPropertiesDialogHandler* NewDialogHandler();

    ZVCPropertiesDialogHandler* dialogHandler = nullptr;
    Array<OnSettingsChangeListener*> listeners;
};
