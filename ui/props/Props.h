#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

class Callback;
class ZvConfig;

// The UI's copy of the engine's user settings, in the order of the engine's settings record
// without its last field (the navigation bar). Flags are 0 or 1.
struct ZvEngineSettings {
    uint8_t QuietMode;
    uint8_t WordCompletion;
    uint8_t EnableRubbing;
    uint8_t EnableTipIndicator;
    uint8_t ShowBlueChars;
    uint8_t TrackInputSpeed;
    uint8_t Reserved;
    // The engine's full trace display as 1, else 0 (700 before the first read).
    int32_t DisplayTrace;
    uint8_t AutoSpaceFlag;
    int32_t ShowWCW;
    // The trace speed as a slider value 0 to 1000, 500 the default speed.
    int32_t Q7Operation;
    int32_t DefaultWordTimeout;
    uint8_t EnableAutoCaps;
    uint8_t EnableHapticFeedback;
    int32_t CurrentActiveDisplay;
    uint8_t EnableWordSuggestion;
    uint8_t AutoCorrection;
    uint8_t ShowSuggestedWordNonMGD;
    uint8_t ShowSuggestedWordMGD;
    int32_t Q7OperationDefault;
    uint8_t ShowToastTips;
    uint8_t NextWordPrediction;
};

// Where a mirror field lives: a flag or a number.
using ZvEngineFlag = uint8_t ZvEngineSettings::*;
using ZvEngineNumber = int32_t ZvEngineSettings::*;

// The mirror as the engine's settings record and back: flags normalised to 0 and 1, the reserved
// field sent as 0, the navigation bar (which the mirror has no field for) given separately.
namespace zorvo {
constexpr int kEngineRecordMirrorFields = 22;
constexpr int kEngineRecordNavigationBar = 22;
void EngineSettingsFromRecord(const int* record, ZvEngineSettings& out);
void EngineSettingsToRecord(const ZvEngineSettings& settings, int navigationBar, int* record);
// The values before the first read from the engine.
ZvEngineSettings DefaultEngineSettings();
}  // namespace zorvo

// The one group of properties, the registry's root. Properties are never nested.
class ZvPropComposite : public RefCounted, public IZvProp, public IZvPropComposite {
public:
    ZvPropComposite(const ZvPropRef<IZvProps>& registry, const QString& name);

    QList<QString> GetChildNames() const override { return children.keys(); }
    ZvPropRef<IZvProp> FindChild(const QString& name) const override;
    void AddChild(const ZvPropRef<IZvProp>& prop) override;
    ZvPropRef<IZvPropComposite> QueryComposite() override { return this; }
    using IZvProp::QueryComposite;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

private:
    QHash<QString, ZvPropRef<IZvProp>> children;
};

// The settings registry of one engine facade: the properties in one root group, the models of
// the settings screen in five tables by kind, the watchers, the mirror of the engine's settings
// and the save timer. Every announced change restarts the timer, and 500 ms after the last one
// the mirror goes into the engine and the configuration file is written.
//
// The registry, its properties and models and the engine hold one another; ClearModels (the
// engine's stop) breaks those cycles. UI thread only.
class ZvProps : public IZvProps, public RefCounted {
public:
    // The quiet time after the last change before the settings are saved.
    static constexpr int kSaveDelayMs = 500;

    // Neither reads the engine nor tells anybody: the facade loads it next.
    explicit ZvProps(const RefPtr<ZvEngine>& engine);
    ~ZvProps() override;
    ZvProps(const ZvProps&) = delete;
    ZvProps& operator=(const ZvProps&) = delete;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void ClearModels() override;
    void UpdateModels() override;
    void Load() override;
    bool Save() override;

    ZvPropRef<IZvPropModelSelectable> FindSelectableModel(const QString& name) const override;
    ZvPropRef<IZvPropModelMultiSelectable> FindMultiSelectableModel(
        const QString& name) const override;
    ZvPropRef<IZvPropModelInt> FindIntModel(const QString& name) const override;
    ZvPropRef<IZvPropModelBinary> FindBinaryModel(const QString& name) const override;
    ZvPropRef<IZvPropModel> FindOtherModel(const QString& name) const override;
    bool IsModelKind(int kind, const QString& name) const override;
    int GetModelKind(const QString& name) const override;
    void AddSelectableModel(const ZvPropRef<IZvPropModelSelectable>& model) override;
    void AddMultiSelectableModel(const ZvPropRef<IZvPropModelMultiSelectable>& model) override;
    void AddIntModel(const ZvPropRef<IZvPropModelInt>& model) override;
    void AddBinaryModel(const ZvPropRef<IZvPropModelBinary>& model) override;
    void AddOtherModel(const ZvPropRef<IZvPropModel>& model) override;
    void AddSelectableModelNamed(const QString& name,
                                 const ZvPropRef<IZvPropModelSelectable>& model) override;
    void AddMultiSelectableModelNamed(const QString& name,
                                      const ZvPropRef<IZvPropModelMultiSelectable>& model) override;
    void AddIntModelNamed(const QString& name, const ZvPropRef<IZvPropModelInt>& model) override;
    void AddBinaryModelNamed(const QString& name,
                             const ZvPropRef<IZvPropModelBinary>& model) override;
    void AddOtherModelNamed(const QString& name, const ZvPropRef<IZvPropModel>& model) override;
    ZvPropRef<IZvResource> GetResource() const override;

    ZvPropRef<IZvProp> FindProp(const QString& name) const override;
    void AddProp(const ZvPropRef<IZvProp>& prop) override;
    int GetPropType(const QString& name) const override;
    QString GetString(const QString& name) const override;
    int GetInt(const QString& name) const override;
    void GetIntRange(const QString& name, ZvPropIntValue& out) const override;
    bool GetBool(const QString& name) const override;
    void SetString(const QString& name, const QString& text) override;
    void SetInt(const QString& name, int value) override;
    void SetBool(const QString& name, bool on) override;
    const ZvEngineSettings& GetEngineSettings() const override { return mirror; }
    ZvEngineSettings& GetEngineSettings() override { return mirror; }

    void AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher, const QString& name) override;
    void AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher) override;
    void RemoveWatcherName(const ZvPropRef<IZvPropWatcher>& watcher, const QString& name) override;
    void RemoveWatcher(const ZvPropRef<IZvPropWatcher>& watcher) override;
    void RemoveAllWatchers() override;
    QList<QString> GetWatchedNames(const ZvPropRef<IZvPropWatcher>& watcher) const override;
    void NotifyChanged(const ZvPropRef<IZvProp>& prop) override;

    void AddEngineBoolProp(const char* name, ZvEngineFlag field, int labelIndex);
    void AddEngineIntProp(const char* name, ZvEngineNumber field, const ZvPropRange& range,
                          int labelIndex);
    void InitEngineSettingsDefaults();
    // Re-reads the engine's settings file and takes its settings into the mirror, telling the
    // engine to apply them (event 116). False, mirror untouched, when the engine does not run.
    bool ReadEngineSettings();
    // The mirror into the engine; nothing until a read succeeded, so that the defaults of a
    // mirror that never saw the engine's settings do not overwrite them.
    void WriteEngineSettings();
    void RefreshModels();
    void RecordModelKind(const QString& lowerName, int kind, const ZvPropRef<IZvPropModel>& model);

    // What tests and tools read.
    bool IsSavePending() const;
    bool HasReadEngineSettings() const { return engineSettingsRead; }
    // Every property's name, sorted; empty after ClearModels.
    QList<QString> GetPropNames() const;

private:
    class WatcherInfo : public RefCounted {
    public:
        explicit WatcherInfo(const ZvPropRef<IZvPropWatcher>& watcher) : watcher(watcher) {}
        ZvPropRef<IZvPropWatcher> watcher;
        QList<QString> names;
    };

    // The timer's call.
    void OnSaveTimer();
    // Saves now when a change waits for the timer; true when nothing waited or the save worked.
    bool SavePending();
    // The configuration of the engine's context; null without engine or context.
    RefPtr<ZvConfig> GetConfig() const;

    RefPtr<ZvEngine> engine;
    RefPtr<Callback> saveTimer;
    QHash<QString, ZvPropRef<IZvPropModelSelectable>> selectableModels;
    QHash<QString, ZvPropRef<IZvPropModelMultiSelectable>> multiSelectableModels;
    QHash<QString, ZvPropRef<IZvPropModelInt>> intModels;
    QHash<QString, ZvPropRef<IZvPropModelBinary>> binaryModels;
    QHash<QString, ZvPropRef<IZvPropModel>> otherModels;
    QHash<QString, int> modelKinds;
    RefPtr<ZvPropComposite> root;
    QHash<IZvPropWatcher*, RefPtr<WatcherInfo>> watchers;
    ZvEngineSettings mirror;
    // The navigation bar setting of the last read, sent back unchanged (the engine's default).
    int32_t navigationBar = 1;
    bool engineSettingsRead = false;
};
