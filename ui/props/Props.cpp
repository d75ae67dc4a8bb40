/*
 * Keeps a UI-side mirror of the engine's settings and offers its fields as named properties, with
 * models for the settings screen on top. Data comes in through Load, which reads the engine's flat
 * integer record into the mirror and then refreshes the models, and goes out through Save, which
 * turns the mirror back into a record and writes the configuration file. NotifyChanged joins the
 * two: it restarts the save timer and tells the watchers, and the timer later calls Save. The
 * engine must have been read once before the mirror is sent to it. ClearModels ends the working
 * life of the registry.
 */
#include "ui/props/Props.h"

#include <QtGlobal>
#include <algorithm>
#include <utility>

#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/SettingsStore.h"
#include "statemachine/EngineEvents.h"
#include "statemachine/EngineInterface.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/engine/Engine.h"
#include "ui/props/EngineProps.h"
#include "ui/runtime/Callback.h"

namespace {

using S = ZvEngineSettings;

// The record is handled as a plain int array, so a changed count would shift or overrun fields
// silently. Today 22 mirror fields plus the navigation bar must make 23.
static_assert(zorvo::kEngineRecordMirrorFields + 1 == kEnginePropertiesCount,
              "the mirror holds every field of the record but the navigation bar");

// The record's fields in order: a flag or a number of the mirror.
struct RecordField {
    // Exactly one of the two pointers is set in each row. Both converters test the flag first and
    // take the number when it is null.
    ZvEngineFlag flag;
    ZvEngineNumber number;
};
// Index of the Reserved row in the table below; it has to move with that row.
constexpr int kReservedField = 6;
// The position in this table is the index in the record: row 7 is DisplayTrace, so record[7] goes
// there. Inserting or reordering rows changes what the engine receives, and the length check above
// does not notice a swap.
const RecordField kRecordFields[zorvo::kEngineRecordMirrorFields] = {
    {&S::QuietMode, nullptr},
    {&S::WordCompletion, nullptr},
    {&S::EnableRubbing, nullptr},
    {&S::EnableTipIndicator, nullptr},
    {&S::ShowBlueChars, nullptr},
    {&S::TrackInputSpeed, nullptr},
    {&S::Reserved, nullptr},
    {nullptr, &S::DisplayTrace},
    {&S::AutoSpaceFlag, nullptr},
    {nullptr, &S::ShowWCW},
    {nullptr, &S::Q7Operation},
    {nullptr, &S::DefaultWordTimeout},
    {&S::EnableAutoCaps, nullptr},
    {&S::EnableHapticFeedback, nullptr},
    {nullptr, &S::CurrentActiveDisplay},
    {&S::EnableWordSuggestion, nullptr},
    {&S::AutoCorrection, nullptr},
    {&S::ShowSuggestedWordNonMGD, nullptr},
    {&S::ShowSuggestedWordMGD, nullptr},
    {nullptr, &S::Q7OperationDefault},
    {&S::ShowToastTips, nullptr},
    {&S::NextWordPrediction, nullptr},
};

// The three engine numbers share one range.
constexpr ZvPropRange kEngineIntRange{0, 1000};

// Walks a snapshot of a model table, so that a model that registers or drops models does not
// change the walk.
template <class Table, class Call>
void ForEachModel(const Table& table, Call call) {
    // The copy shares its data with the table until one of them changes, so it is cheap. It also
    // holds a reference to each model, which keeps a model alive when the call replaces it in the
    // table.
    const Table snapshot = table;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        call(*it.value());
    }
}

}  // namespace

namespace zorvo {

void EngineSettingsFromRecord(const int* record, ZvEngineSettings& out) {
    for (int i = 0; i < kEngineRecordMirrorFields; ++i) {
        const RecordField& field = kRecordFields[i];
        if (field.flag != nullptr) {
            // Any nonzero value becomes 1, so a 5 in the record is stored as 1. The member pointer
            // is read from the row first and then applied to the struct.
            out.*field.flag = record[i] != 0 ? 1 : 0;
        } else {
            out.*field.number = record[i];
        }
    }
}

void EngineSettingsToRecord(const ZvEngineSettings& settings, int navigationBar, int* record) {
    for (int i = 0; i < kEngineRecordMirrorFields; ++i) {
        const RecordField& field = kRecordFields[i];
        // This test has to come before the flag test, because the reserved row is a flag too. A 1
        // read from the engine stays in the mirror but goes back as 0.
        if (i == kReservedField) {
            record[i] = 0;
        } else if (field.flag != nullptr) {
            record[i] = settings.*field.flag != 0 ? 1 : 0;
        } else {
            record[i] = settings.*field.number;
        }
    }
    // The loop ends at index 21; this fills index 22, so the caller's array needs room for 23
    // integers.
    record[kEngineRecordNavigationBar] = navigationBar;
}

ZvEngineSettings DefaultEngineSettings() {
    // Zeroes every field first, so a field added without a line below starts at 0 instead of an
    // undefined value.
    ZvEngineSettings s{};
    s.QuietMode = 1;
    s.WordCompletion = 0;
    s.EnableRubbing = 0;
    s.EnableTipIndicator = 1;
    s.ShowBlueChars = 1;
    s.TrackInputSpeed = 0;
    s.Reserved = 0;
    s.DisplayTrace = 700;
    s.AutoSpaceFlag = 1;
    s.ShowWCW = 600;
    s.Q7Operation = 333;
    s.DefaultWordTimeout = 10;
    s.EnableAutoCaps = 1;
    s.EnableHapticFeedback = 1;
    s.CurrentActiveDisplay = 0;
    s.EnableWordSuggestion = 1;
    s.AutoCorrection = 1;
    s.ShowSuggestedWordNonMGD = 0;
    s.ShowSuggestedWordMGD = 0;
    s.Q7OperationDefault = 333;
    s.ShowToastTips = 1;
    s.NextWordPrediction = 1;
    return s;
}

}  // namespace zorvo

// --- the group ---

ZvPropComposite::ZvPropComposite(const ZvPropRef<IZvProps>& registry, const QString& name)
    : IZvProp(registry, kGroup, name) {}

ZvPropRef<IZvProp> ZvPropComposite::FindChild(const QString& name) const {
    // The name is matched with its exact case, and an unknown one gives null.
    return children.value(name);
}

void ZvPropComposite::AddChild(const ZvPropRef<IZvProp>& prop) {
    if (prop) {
        // A property with a name already present replaces the earlier one.
        children.insert(prop->GetName(), prop);
    }
}

// --- the registry ---

ZvPropRef<IZvProps> CreateProps(const RefPtr<ZvEngine>& engine) {
    return new ZvProps(engine);
}

ZvProps::ZvProps(const RefPtr<ZvEngine>& engine)
    : engine(engine),
      saveTimer(new Callback(MemDispatchArg0<ZvProps, void>(this, &ZvProps::OnSaveTimer))),
      mirror{} {
    // Comes before the models are added, because adding a model commits it at once and the mirror
    // should hold the defaults by then.
    InitEngineSettingsDefaults();
    // The root must exist before the first property: without it AddProp drops the property,
    // FindProp returns null and no model is made.
    root = new ZvPropComposite(this, QString());
    AddEngineBoolProp("tipindic", &S::EnableTipIndicator, 2);
    AddEngineBoolProp("autocaps", &S::EnableAutoCaps, 0);
    AddEngineBoolProp("autospace", &S::AutoSpaceFlag, 1);
    AddEngineBoolProp("haptics", &S::EnableHapticFeedback, 3);
    // The tips switch shares the tip indicator's field; ShowToastTips has no property.
    AddEngineBoolProp("toast.tips.enable", &S::EnableTipIndicator, 8);
    AddEngineBoolProp("prediction", &S::EnableWordSuggestion, 5);
    AddEngineBoolProp("prediction.auto.correction", &S::AutoCorrection, 6);
    AddEngineBoolProp("prediction.show.suggestion", &S::ShowSuggestedWordNonMGD, 7);
    AddEngineBoolProp("prediction.next.word.enable", &S::NextWordPrediction, 9);
    AddEngineIntProp("wcw", &S::ShowWCW, kEngineIntRange, 0);
    AddEngineIntProp("operation", &S::Q7Operation, kEngineIntRange, 1);
    AddEngineIntProp("wordtimeout", &S::DefaultWordTimeout, kEngineIntRange, 2);
}

ZvProps::~ZvProps() {
    // The order is deliberate in one respect: the engine goes last, so watchers, properties,
    // models and the timer are dropped while the registry still holds it.
    watchers.clear();
    root.Release();
    modelKinds.clear();
    otherModels.clear();
    binaryModels.clear();
    intModels.clear();
    multiSelectableModels.clear();
    selectableModels.clear();
    saveTimer.Release();
    engine.Release();
}

void ZvProps::InitEngineSettingsDefaults() {
    mirror = zorvo::DefaultEngineSettings();
}

void ZvProps::AddEngineBoolProp(const char* name, ZvEngineFlag field, int labelIndex) {
    AddProp(new ZvPropBoolZorvo(this, QString::fromLatin1(name), field));
    // The model is bound to whatever the root holds under this name after the add. Without a root
    // the lookup gives null and the model is skipped as well.
    const ZvPropRef<IZvProp> prop = FindProp(QString::fromLatin1(name));
    if (prop) {
        AddBinaryModel(new ZvPropModelZorvoBinary(prop, labelIndex));
    }
}

void ZvProps::AddEngineIntProp(const char* name, ZvEngineNumber field, const ZvPropRange& range,
                               int labelIndex) {
    // The property gets the range, while the model gets only the property and its label index, so
    // the limits have a single source.
    AddProp(new ZvPropIntZorvo(this, QString::fromLatin1(name), field, range));
    const ZvPropRef<IZvProp> prop = FindProp(QString::fromLatin1(name));
    if (prop) {
        AddIntModel(new ZvPropModelZorvoInt(prop, labelIndex));
    }
}

RefPtr<ZvConfig> ZvProps::GetConfig() const {
    const ZvEngineContextRef context = engine ? engine->GetContext() : nullptr;
    return context ? context->GetConfig() : nullptr;
}

bool ZvProps::IsSavePending() const {
    return saveTimer->IsActive();
}

QList<QString> ZvProps::GetPropNames() const {
    QList<QString> names = root ? root->GetChildNames() : QList<QString>();
    // The names come from a hash, whose order may differ between runs; sorting makes the list
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void ZvProps::OnSaveTimer() {
    // The result is dropped. Save has already stopped the timer, so a failed write is not retried
    // until another change is announced or somebody saves again.
    Save();
}

bool ZvProps::SavePending() {
    // A running timer is the only mark of an unsaved change. When it is idle the answer is true
    // and Save is not called.
    return !saveTimer->IsActive() || Save();
}

// --- life cycle ---

void ZvProps::ClearModels() {
    // The last models may hold the last references that keep the registry alive.
    const RefPtr<ZvProps> self(this);
    // A change younger than the save delay would die with the engine.
    SavePending();
    selectableModels = {};
    multiSelectableModels = {};
    intModels = {};
    binaryModels = {};
    otherModels = {};
    // From here on lookups by name find nothing, new properties are dropped, and Load and Save
    // return early. The save above needs the engine, so it cannot move below this point.
    root.Release();
    engine.Release();
}

void ZvProps::UpdateModels() {
    // Renews texts only: neither the engine nor the configuration is read, and no model is
    // committed.
    const auto initTexts = [](IZvPropModel& model) { model.InitTexts(); };
    ForEachModel(selectableModels, initTexts);
    ForEachModel(multiSelectableModels, initTexts);
    ForEachModel(intModels, initTexts);
    ForEachModel(binaryModels, initTexts);
    ForEachModel(otherModels, initTexts);
}

void ZvProps::Load() {
    if (!engine) {
        return;
    }
    const RefPtr<ZvProps> self(this);
    // The reload would throw away a change younger than the save delay: save it first. When that
    // save fails the table keeps the change for the next save instead of the file's old text.
    const bool saved = SavePending();
    const RefPtr<ZvConfig> config = GetConfig();
    if (config && saved) {
        config->Reload();
    }
    // The result is not needed: when the engine gives no settings the mirror stays as it was, and
    // the models are refreshed from that.
    ReadEngineSettings();
    RefreshModels();
}

bool ZvProps::Save() {
    // Stopping first lets a direct call replace the delayed save. The change then no longer counts
    // as pending, whatever the outcome below.
    saveTimer->Stop();
    if (!engine) {
        return false;
    }
    // The engine gets the mirror before the file is written, and also when there is no
    // configuration.
    WriteEngineSettings();
    const RefPtr<ZvConfig> config = GetConfig();
    if (!config) {
        // Having no file to write counts as success, so only a missing engine or a failed write
        // gives false.
        return true;
    }
    // Written even when no key changed.
    config->SetDirty();
    if (config->Save() != ZvConfig::kOk) {
        qWarning("zorvo: the settings cannot be saved to '%s'",
                 qUtf8Printable(config->GetConfigFilePath()));
        return false;
    }
    return true;
}

bool ZvProps::ReadEngineSettings() {
    SettingsStore* store = GetSettingsStore();
    if (store != nullptr) {
        // The store reloads its file before the engine is asked for its properties; the other way
        // round the answer could predate the file.
        store->LoadFile();
    }
    int record[kEnginePropertiesCount] = {};
    int size = kEnginePropertiesCount;
    // Zero means that no settings came back. Leaving here keeps the mirror, the navigation bar and
    // the read flag unchanged.
    if (GetEngineProperties(record, size) == 0) {
        return false;
    }
    DeliverSMUIEvent(kEventSuggestionOptions, 0, nullptr);
    zorvo::EngineSettingsFromRecord(record, mirror);
    navigationBar = record[zorvo::kEngineRecordNavigationBar];
    // Opens the way for WriteEngineSettings. Nothing resets it, so a later failed read still
    // allows writing the last good mirror.
    engineSettingsRead = true;
    return true;
}

void ZvProps::WriteEngineSettings() {
    if (!engineSettingsRead) {
        return;
    }
    int record[kEnginePropertiesCount] = {};
    // The navigation bar has no mirror field, so the value kept from the last read fills its
    // place; otherwise each save would change a setting the UI does not show.
    zorvo::EngineSettingsToRecord(mirror, navigationBar, record);
    ApplyEngineProperties(record, kEnginePropertiesKind);
}

void ZvProps::RefreshModels() {
    // The tables have different element types, hence one call for each. A further table would need
    // its line here, in UpdateModels and in ClearModels.
    const auto commit = [](IZvPropModel& model) { model.Commit(); };
    ForEachModel(selectableModels, commit);
    // A selection of several has nothing to write back; its texts may follow the settings.
    ForEachModel(multiSelectableModels, [](IZvPropModel& model) { model.InitTexts(); });
    ForEachModel(intModels, commit);
    ForEachModel(binaryModels, commit);
    ForEachModel(otherModels, commit);
}

// --- models ---

ZvPropRef<IZvPropModelSelectable> ZvProps::FindSelectableModel(const QString& name) const {
    return selectableModels.value(name);
}

ZvPropRef<IZvPropModelMultiSelectable> ZvProps::FindMultiSelectableModel(
    const QString& name) const {
    return multiSelectableModels.value(name);
}

ZvPropRef<IZvPropModelInt> ZvProps::FindIntModel(const QString& name) const {
    return intModels.value(name);
}

ZvPropRef<IZvPropModelBinary> ZvProps::FindBinaryModel(const QString& name) const {
    return binaryModels.value(name);
}

ZvPropRef<IZvPropModel> ZvProps::FindOtherModel(const QString& name) const {
    return otherModels.value(name);
}

bool ZvProps::IsModelKind(int kind, const QString& name) const {
    // An unknown name has the kind kNone, so asking whether it is kNone gives true.
    return GetModelKind(name) == kind;
}

int ZvProps::GetModelKind(const QString& name) const {
    // Kinds are stored under lower-case names, so the case of the argument does not matter.
    return modelKinds.value(name.toLower(), IZvPropModel::kNone);
}

void ZvProps::RecordModelKind(const QString& lowerName, int kind,
                              const ZvPropRef<IZvPropModel>& model) {
    if (model) {
        model->Commit();
    }
    // A name has one kind: adding it again, even as another kind, replaces the entry. Callers pass
    // the name already in lower case, as GetModelKind looks it up that way.
    modelKinds.insert(lowerName, kind);
}

void ZvProps::AddSelectableModel(const ZvPropRef<IZvPropModelSelectable>& model) {
    if (model) {
        AddSelectableModelNamed(model->GetName(), model);
    }
}

void ZvProps::AddMultiSelectableModel(const ZvPropRef<IZvPropModelMultiSelectable>& model) {
    if (model) {
        AddMultiSelectableModelNamed(model->GetName(), model);
    }
}

void ZvProps::AddIntModel(const ZvPropRef<IZvPropModelInt>& model) {
    if (model) {
        AddIntModelNamed(model->GetName(), model);
    }
}

void ZvProps::AddBinaryModel(const ZvPropRef<IZvPropModelBinary>& model) {
    if (model) {
        AddBinaryModelNamed(model->GetName(), model);
    }
}

void ZvProps::AddOtherModel(const ZvPropRef<IZvPropModel>& model) {
    if (model) {
        AddOtherModelNamed(model->GetName(), model);
    }
}

void ZvProps::AddSelectableModelNamed(const QString& name,
                                      const ZvPropRef<IZvPropModelSelectable>& model) {
    const QString lower = name.toLower();
    // The model is committed in this call, before it enters the table, so a lookup made during the
    // commit does not find it yet. The other four adders follow the same order.
    RecordModelKind(lower, IZvPropModel::kSelectable, model);
    // Names that differ only in case share one entry: adding \"Style\" after \"style\" replaces
    // the first model.
    selectableModels.insert(lower, model);
}

void ZvProps::AddMultiSelectableModelNamed(const QString& name,
                                           const ZvPropRef<IZvPropModelMultiSelectable>& model) {
    const QString lower = name.toLower();
    RecordModelKind(lower, IZvPropModel::kMultiSelectable, model);
    multiSelectableModels.insert(lower, model);
}

void ZvProps::AddIntModelNamed(const QString& name, const ZvPropRef<IZvPropModelInt>& model) {
    const QString lower = name.toLower();
    RecordModelKind(lower, IZvPropModel::kInt, model);
    intModels.insert(lower, model);
}

void ZvProps::AddBinaryModelNamed(const QString& name, const ZvPropRef<IZvPropModelBinary>& model) {
    const QString lower = name.toLower();
    RecordModelKind(lower, IZvPropModel::kBinary, model);
    binaryModels.insert(lower, model);
}

void ZvProps::AddOtherModelNamed(const QString& name, const ZvPropRef<IZvPropModel>& model) {
    const QString lower = name.toLower();
    RecordModelKind(lower, IZvPropModel::kOther, model);
    otherModels.insert(lower, model);
}

ZvPropRef<IZvResource> ZvProps::GetResource() const {
    return engine ? engine->GetResource() : nullptr;
}

// --- properties by name ---

ZvPropRef<IZvProp> ZvProps::FindProp(const QString& name) const {
    // The root is null after ClearModels. The typed getters below then return their fallback
    // values and the setters do nothing, so late callers need no check of their own.
    return root ? root->FindChild(name) : nullptr;
}

void ZvProps::AddProp(const ZvPropRef<IZvProp>& prop) {
    if (root) {
        root->AddChild(prop);
    }
}

int ZvProps::GetPropType(const QString& name) const {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    return prop ? prop->GetType() : IZvProp::kNoProp;
}

QString ZvProps::GetString(const QString& name) const {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    // Two steps can fail: the name may be unknown, or the property may offer no string access.
    // Both end in an empty string, and callers who must tell them apart can use GetPropType.
    const ZvPropRef<IZvPropSetterString> access = prop ? prop->QueryString() : nullptr;
    return access ? access->Get() : QString();
}

int ZvProps::GetInt(const QString& name) const {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterInt> access = prop ? prop->QueryInt() : nullptr;
    return access ? access->Get() : 0;
}

void ZvProps::GetIntRange(const QString& name, ZvPropIntValue& out) const {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterInt> access = prop ? prop->QueryInt() : nullptr;
    // Without integer access the output is left untouched, so the caller has to fill it with
    // sensible values beforehand.
    if (access) {
        out.value = access->Get();
        const ZvPropRange range = access->GetRange();
        out.minimum = range.minimum;
        out.maximum = range.maximum;
    }
}

// A setting that does not exist is off: a mistyped name must not read as a switched-on feature.
bool ZvProps::GetBool(const QString& name) const {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterBool> access = prop ? prop->QueryBool() : nullptr;
    return access ? access->Get() : false;
}

void ZvProps::SetString(const QString& name, const QString& text) {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterString> access = prop ? prop->QueryString() : nullptr;
    if (access) {
        access->Set(text);
    }
}

void ZvProps::SetInt(const QString& name, int value) {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterInt> access = prop ? prop->QueryInt() : nullptr;
    // Nothing here starts the save timer or tells the watchers; that happens only when
    // NotifyChanged is called.
    if (access) {
        access->Set(value);
    }
}

void ZvProps::SetBool(const QString& name, bool on) {
    const ZvPropRef<IZvProp> prop = FindProp(name);
    const ZvPropRef<IZvPropSetterBool> access = prop ? prop->QueryBool() : nullptr;
    if (access) {
        access->Set(on);
    }
}

// --- watchers ---

void ZvProps::AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher, const QString& name) {
    if (!watcher) {
        return;
    }
    // The lookup creates an empty entry for a new watcher, which the next step fills. Repeated
    // calls extend one entry: adding \"wcw\" and then \"haptics\" leaves a single watcher with two
    // names.
    RefPtr<WatcherInfo>& info = watchers[watcher.Get()];
    if (!info) {
        // The entry holds a reference to the watcher, so the raw pointer used as the key stays
        // valid as long as the entry exists.
        info = new WatcherInfo(watcher);
    }
    if (name.isEmpty()) {
        // An empty list stands for all properties, so this drops any earlier restriction to single
        // names.
        info->names.clear();
        return;
    }
    const QString lower = name.toLower();
    if (!info->names.contains(lower)) {
        info->names.append(lower);
    }
}

void ZvProps::AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher) {
    AddWatcher(watcher, QString());
}

void ZvProps::RemoveWatcherName(const ZvPropRef<IZvPropWatcher>& watcher, const QString& name) {
    if (name.isEmpty()) {
        // With an empty name the whole registration goes, not just its list of names.
        watchers.remove(watcher.Get());
        return;
    }
    // Uses find because the index operator would register a watcher that was never added.
    const auto found = watchers.find(watcher.Get());
    if (found != watchers.end()) {
        found.value()->names.removeAll(name.toLower());
    }
}

void ZvProps::RemoveWatcher(const ZvPropRef<IZvPropWatcher>& watcher) {
    RemoveWatcherName(watcher, QString());
}

void ZvProps::RemoveAllWatchers() {
    watchers.clear();
}

QList<QString> ZvProps::GetWatchedNames(const ZvPropRef<IZvPropWatcher>& watcher) const {
    const RefPtr<WatcherInfo> info = watchers.value(watcher.Get());
    // An empty list has two meanings: the watcher is not registered, or it watches everything.
    return info ? info->names : QList<QString>();
}

void ZvProps::NotifyChanged(const ZvPropRef<IZvProp>& prop) {
    if (!prop) {
        return;
    }
    // Each announcement starts the wait anew: changes at 0 and 300 ms lead to one save at 800 ms.
    // Starting before the watchers are told lets a watcher that calls Save stop the timer again.
    saveTimer->Start(kSaveDelayMs);
    // A watcher may drop the last outside reference to the registry; this one keeps it alive until
    // the round ends.
    const RefPtr<ZvProps> self(this);
    const QString name = prop->GetName();
    // A callee may add or remove watchers, itself too: this round goes on with the snapshot.
    const QHash<IZvPropWatcher*, RefPtr<WatcherInfo>> snapshot = watchers;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        // The snapshot copies references to the entries, not the entries themselves. A watcher
        // removed during the round is therefore still called, while a changed name list already
        // counts for watchers not yet reached.
        const RefPtr<WatcherInfo> info = it.value();
        if (info->names.isEmpty() || info->names.contains(name)) {
            info->watcher->OnPropChanged(prop);
        }
    }
}
