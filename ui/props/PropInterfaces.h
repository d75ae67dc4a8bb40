#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "ui/runtime/RefCounted.h"

// The settings property system's faces: a property is a named value (text, integer, flag) or a
// group of them, a value model is what one element of the settings screen binds to, and the
// registry (IZvProps) holds both, hears of every change and saves the settings. Every face is
// counted through IRefCounted, so a reference to any face counts the one object behind it.
// UI thread only.

class IZvProp;
class IZvProps;
class IZvPropWatcher;
class IZvResource;
class ZvEngine;
struct ZvEngineSettings;

template <class I>
using ZvPropRef = RefPtr<I, PointeeTraits<IRefCounted>>;

// An integer property's bounds, minimum first.
struct ZvPropRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// An integer property's bounds with its value between them.
struct ZvPropIntValue {
    int32_t minimum = 0;
    int32_t value = 0;
    int32_t maximum = 0;
};

// --- access to a property's value ---
//
// Every Set compares the new value (clamped, for integers) with what Get answers now: an equal
// value does nothing, another is stored and then announced to the registry once.

class IZvPropSetterString : public IRefCounted {
public:
    virtual QString Get() const = 0;
    virtual void Set(const QString& text) = 0;
};

class IZvPropSetterInt : public IRefCounted {
public:
    virtual int Get() const = 0;
    virtual void Set(int value) = 0;
    virtual ZvPropRange GetRange() const = 0;
    // Replaces the bounds only: the stored value is neither clamped nor announced.
    virtual void SetRange(const ZvPropRange& range) = 0;
};

class IZvPropSetterBool : public IRefCounted {
public:
    virtual bool Get() const = 0;
    virtual void Set(bool on) = 0;
};

// The face of a property group.
class IZvPropComposite : public IRefCounted {
public:
    // In the group table's order.
    virtual QList<QString> GetChildNames() const = 0;
    // The property under exactly this name (not lower-cased here), or null.
    virtual ZvPropRef<IZvProp> FindChild(const QString& name) const = 0;
    // Files the property under its own name, replacing (and releasing) one filed there before.
    virtual void AddChild(const ZvPropRef<IZvProp>& prop) = 0;
};

// A named setting. Its name is lower-cased once, at construction, and never changes; lookups by
// name are exact, so callers use lower-case names.
class IZvProp : public IRefCounted {
public:
    enum Type { kText = 0, kInt = 1, kBool = 2, kGroup = 3, kNoProp = 4 };

    IZvProp(const ZvPropRef<IZvProps>& registry, int type, const QString& name);
    ~IZvProp() override;
    IZvProp(const IZvProp&) = delete;
    IZvProp& operator=(const IZvProp&) = delete;

    QString GetName() const { return name; }
    int GetType() const { return type; }
    ZvPropRef<IZvProps> GetProps() const { return registry; }
    // Tells the registry of a stored change; the property holds itself for the call.
    void NotifyChanged();
    // The registry's watching of this property's name.
    void AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher);
    void RemoveWatcher(const ZvPropRef<IZvPropWatcher>& watcher);

    // The access of the property's value type: a property of type T answers both queries of T
    // with itself and every other query with null. The const forms are the queries on a
    // read-only property; the models read through them.
    virtual ZvPropRef<IZvPropSetterString> QueryString();
    virtual ZvPropRef<IZvPropSetterInt> QueryInt();
    virtual ZvPropRef<IZvPropSetterBool> QueryBool();
    virtual ZvPropRef<IZvPropComposite> QueryComposite();
    virtual ZvPropRef<IZvPropSetterString> QueryString() const;
    virtual ZvPropRef<IZvPropSetterInt> QueryInt() const;
    virtual ZvPropRef<IZvPropSetterBool> QueryBool() const;
    virtual ZvPropRef<IZvPropComposite> QueryComposite() const;

private:
    ZvPropRef<IZvProps> registry;
    QString name;
    int32_t type;
};

// Told of the changes of the properties it watches.
class IZvPropWatcher : public IRefCounted {
public:
    virtual void OnPropChanged(const ZvPropRef<IZvProp>& prop) = 0;
};

// What one element of the settings screen binds to: one property and the texts shown for it. A
// model keeps no copy of the value; it has no name of its own and answers with its property's.
class IZvPropModel : public IRefCounted {
public:
    // The kinds of the registry's model tables.
    enum Kind {
        kSelectable = 0,
        kMultiSelectable = 1,
        kInt = 2,
        kBinary = 3,
        kOther = 4,
        kNone = 5
    };

    virtual ZvPropRef<IZvProp> GetProp() = 0;
    virtual ZvPropRef<IZvProp> GetProp() const = 0;
    // Writes the property's value back through the model's own setter, so that what the model
    // derives from it is brought in line; an unchanged value announces nothing.
    virtual void Commit() = 0;
    // (Re)builds the texts from the model's text source.
    virtual void InitTexts() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetLabel() const { return label; }
    virtual QString GetDescription() const { return description; }
    virtual bool IsEnabled() const { return enabled != 0; }
    virtual void SetEnabled(bool on) { enabled = on ? 1 : 0; }

protected:
    QString label;
    QString description;
    // A fresh model is enabled.
    uint8_t enabled = 1;
};

// A slider: an integer within a range.
class IZvPropModelInt : public IZvPropModel {
public:
    // The value label, "%1" where the number goes.
    virtual QString GetValueFormat() const = 0;
    virtual QString GetMinText() const = 0;
    virtual QString GetMaxText() const = 0;
    virtual void GetRange(ZvPropIntValue& out) const = 0;
    virtual void SetValue(int value) = 0;
    virtual int GetValue() const = 0;
};

// A switch.
class IZvPropModelBinary : public IZvPropModel {
public:
    virtual QString GetStateText(bool on) const = 0;
    virtual void SetChecked(bool on) = 0;
    virtual bool IsChecked() const = 0;
};

// One choice out of a list.
class IZvPropModelSelectable : public IZvPropModel {
public:
    virtual QList<QString> GetOptions() const = 0;
    virtual void SetSelected(int index) = 0;
    virtual int GetSelected() const = 0;
};

// A set of choices out of a list.
class IZvPropModelMultiSelectable : public IZvPropModel {
public:
    virtual QList<QString> GetOptions() const = 0;
    virtual void SetSelection(const QList<int>& indexes) = 0;
    // Ascending.
    virtual QList<int> GetSelection() const = 0;
};

// The registry of a running engine facade's settings. Model tables are keyed by the lower-cased
// name a model was registered under, but found by the exact name passed; a lookup of a name that
// nothing has answers null, 0, false, the empty text, kind IZvPropModel::kNone or type
// IZvProp::kNoProp, and a setter of such a name does nothing.
class IZvProps : public IRefCounted {
public:
    // Runs a pending save, then drops every model, the properties and the engine: afterwards
    // Load and Save do nothing.
    virtual void ClearModels() = 0;
    // Every model's InitTexts.
    virtual void UpdateModels() = 0;
    // Runs a pending save, then reads the configuration file and the engine's settings again and
    // brings every model in line.
    virtual void Load() = 0;
    // Writes the engine settings (once they were read from the engine) and the configuration
    // file. False, logged, when the configuration cannot be saved (it stays dirty, so the next
    // save retries) or when the registry has no engine any more.
    virtual bool Save() = 0;

    virtual ZvPropRef<IZvPropModelSelectable> FindSelectableModel(const QString& name) const = 0;
    virtual ZvPropRef<IZvPropModelMultiSelectable> FindMultiSelectableModel(
        const QString& name) const = 0;
    virtual ZvPropRef<IZvPropModelInt> FindIntModel(const QString& name) const = 0;
    virtual ZvPropRef<IZvPropModelBinary> FindBinaryModel(const QString& name) const = 0;
    virtual ZvPropRef<IZvPropModel> FindOtherModel(const QString& name) const = 0;
    virtual bool IsModelKind(int kind, const QString& name) const = 0;
    // The kind of the model registered last under the name (lower-cased here).
    virtual int GetModelKind(const QString& name) const = 0;
    // Under the model's own name; a model of that kind and name is replaced. The model's Commit
    // runs first.
    virtual void AddSelectableModel(const ZvPropRef<IZvPropModelSelectable>& model) = 0;
    virtual void AddMultiSelectableModel(const ZvPropRef<IZvPropModelMultiSelectable>& model) = 0;
    virtual void AddIntModel(const ZvPropRef<IZvPropModelInt>& model) = 0;
    virtual void AddBinaryModel(const ZvPropRef<IZvPropModelBinary>& model) = 0;
    virtual void AddOtherModel(const ZvPropRef<IZvPropModel>& model) = 0;
    virtual void AddSelectableModelNamed(const QString& name,
                                         const ZvPropRef<IZvPropModelSelectable>& model) = 0;
    virtual void AddMultiSelectableModelNamed(
        const QString& name, const ZvPropRef<IZvPropModelMultiSelectable>& model) = 0;
    virtual void AddIntModelNamed(const QString& name, const ZvPropRef<IZvPropModelInt>& model) = 0;
    virtual void AddBinaryModelNamed(const QString& name,
                                     const ZvPropRef<IZvPropModelBinary>& model) = 0;
    virtual void AddOtherModelNamed(const QString& name, const ZvPropRef<IZvPropModel>& model) = 0;
    // The engine's resource texts; null without an engine.
    virtual ZvPropRef<IZvResource> GetResource() const = 0;

    virtual ZvPropRef<IZvProp> FindProp(const QString& name) const = 0;
    virtual void AddProp(const ZvPropRef<IZvProp>& prop) = 0;
    virtual int GetPropType(const QString& name) const = 0;
    virtual QString GetString(const QString& name) const = 0;
    virtual int GetInt(const QString& name) const = 0;
    // The value, then the bounds; out untouched for a name without an integer property.
    virtual void GetIntRange(const QString& name, ZvPropIntValue& out) const = 0;
    virtual bool GetBool(const QString& name) const = 0;
    virtual void SetString(const QString& name, const QString& text) = 0;
    virtual void SetInt(const QString& name, int value) = 0;
    virtual void SetBool(const QString& name, bool on) = 0;
    // The mirror of the engine's settings, which the engine-backed properties read and write.
    virtual const ZvEngineSettings& GetEngineSettings() const = 0;
    virtual ZvEngineSettings& GetEngineSettings() = 0;

    // An empty name: the watcher hears of every property.
    virtual void AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher, const QString& name) = 0;
    virtual void AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher) = 0;
    // An empty name removes (and releases) the watcher; a list emptied this way hears of every
    // property.
    virtual void RemoveWatcherName(const ZvPropRef<IZvPropWatcher>& watcher,
                                   const QString& name) = 0;
    virtual void RemoveWatcher(const ZvPropRef<IZvPropWatcher>& watcher) = 0;
    virtual void RemoveAllWatchers() = 0;
    // Empty when the watcher is not registered.
    virtual QList<QString> GetWatchedNames(const ZvPropRef<IZvPropWatcher>& watcher) const = 0;
    // A stored change: restarts the save timer, then tells every interested watcher.
    virtual void NotifyChanged(const ZvPropRef<IZvProp>& prop) = 0;
};

// The registry of an engine facade, not loaded yet: what ZvEngine::GetProps makes.
ZvPropRef<IZvProps> CreateProps(const RefPtr<ZvEngine>& engine);
