#pragma once

#include <QHash>
#include <QString>

#include "ui/engine/Engine.h"
#include "ui/engine/LangInfo.h"
#include "ui/props/PropInterfaces.h"
#include "ui/props/Switchable.h"
#include "ui/runtime/RefCounted.h"

class IZvResource;
class ZvAppContext;
class ZvPathTracerManager;

// The common base of the settings pages: once, on demand, it makes sure an engine runs (starting
// the application context itself, without the keyboard's gestures, when none runs in the process),
// finds the value model of every item the pages show and one switchable model per per-style
// setting, and lets the page build its content. It saves the settings when it goes away, and shuts
// down a context it started. The page reads the fields directly; a field is null when its item is
// not registered (or registered as another kind). UI thread only.
class ZvSettingsBase {
public:
    // Reads the page-visibility switches of the context's configuration; looks nothing up.
    explicit ZvSettingsBase(const RefPtr<ZvAppContext>& context);

    // The registry's save (engine settings and configuration file); false when it failed. True
    // before the first Initialize, with nothing to save.
    virtual bool Save();
    // Reads the configuration file and the engine's settings again; always true.
    virtual bool Reload();
    // Saves, then shuts down the context when this object started it.
    virtual ~ZvSettingsBase();
    ZvSettingsBase(const ZvSettingsBase&) = delete;
    ZvSettingsBase& operator=(const ZvSettingsBase&) = delete;
    // The page's content from the fields; its answer is Initialize's.
    virtual bool BuildPage() = 0;
    // Makes the text the switchable model's current key.
    virtual void SetItemText(IZvSwitchableKey& switchable, const QString& text);

    // True at once when done before; false (nothing looked up, a later call tries again) when no
    // engine can be made to run; else BuildPage's answer.
    bool Initialize();
    bool IsInitialized() const { return static_cast<bool>(engine); }
    // The five switchable models follow the current trace style; an empty key (which finds no
    // model) when the current style has no tracer.
    void SelectTraceStyleModels();
    // A negative index, or no language model, changes nothing.
    void SelectLanguage(int index);
    bool HasLanguageCapability(int mask);
    // "mgd" with capability bit 1 (a second word section), else "nmgd".
    QString GetLanguageTag();
    QString GetResourceText(int id);
    bool OwnsContext() const { return ownsContext; }

protected:
    bool EnsureEngine();

    bool showDebug;
    bool showLogging = true;
    bool showTracePath;
    bool showPrediction = false;
    bool showExtra;
    bool showGesture;
    bool ownsContext = false;
    RefPtr<ZvAppContext> context;
    ZvFaceRef<IZvEngine> engine;
    RefPtr<ZvPathTracerManager> tracerManager;
    ZvPropRef<IZvProps> props;
    ZvLangRef languages;
    ZvPropRef<IZvResource> resource;

    ZvPropRef<IZvPropModelSelectable> langModel;
    ZvPropRef<IZvPropModelMultiSelectable> enabledLangsModel;
    ZvPropRef<IZvPropModelBinary> autoCapsModel;
    ZvPropRef<IZvPropModelBinary> autoSpaceModel;
    ZvPropRef<IZvPropModelBinary> hapticsModel;
    ZvPropRef<IZvPropModelBinary> tipIndicatorModel;
    ZvPropRef<IZvPropModelInt> operationModel;
    ZvPropRef<IZvPropModelInt> wordTimeoutModel;
    ZvPropRef<IZvPropModelBinary> predictionModel;
    ZvPropRef<IZvPropModelBinary> showSuggestionModel;
    ZvPropRef<IZvPropModelBinary> autoCorrectionModel;
    ZvPropRef<IZvPropModelSelectable> traceStyleModel;
    ZvPropRef<IZvPropModelInt> traceLengthModel;

    // By trace-style name; an entry may hold no model.
    QHash<QString, ZvPropRef<IZvPropModelBinary>> expiryModels;
    QHash<QString, ZvPropRef<IZvPropModelBinary>> fadeOutModels;
    QHash<QString, ZvPropRef<IZvPropModelInt>> thicknessModels;
    QHash<QString, ZvPropRef<IZvPropModelBinary>> smoothingModels;
    QHash<QString, ZvPropRef<IZvPropModelInt>> opacityModels;
    QHash<QString, ZvPropRef<IZvPropModelSelectable>> colorModels;

    RefPtr<ZvPropModelSwitchableSelectable> colorSwitch;
    RefPtr<ZvPropModelSwitchableBinary> fadeOutSwitch;
    RefPtr<ZvPropModelSwitchableBinary> expirySwitch;
    RefPtr<ZvPropModelSwitchableInt> thicknessSwitch;
    RefPtr<ZvPropModelSwitchableInt> opacitySwitch;

    // What the page's "Logging" group shows; nothing fills them.
    ZvPropRef<IZvPropModelBinary> consoleLogModel;
    ZvPropRef<IZvPropModelBinary> fileLogModel;

    // Only with "settings.show.debug".
    ZvPropRef<IZvPropModelBinary> gridLinesModel;
    ZvPropRef<IZvPropModelBinary> moveGlowModel;
    ZvPropRef<IZvPropModelBinary> idleFadeModel;
    ZvPropRef<IZvPropModelBinary> glowRotationModel;
};
