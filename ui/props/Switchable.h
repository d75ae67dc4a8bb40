#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

// The key part of every switchable model, whatever its kind.
class IZvSwitchableKey {
public:
    virtual void SetCurrentKey(const QString& key) = 0;
    virtual const QString& GetCurrentKey() const = 0;

protected:
    ~IZvSwitchableKey() = default;
};

// One settings element for a family of models of one kind: a table of models by key (a trace
// style's name) and a current key, and every call but GetName goes to the current key's model.
// The key is matched exactly. With no current model (an empty table, a key that is not in it, or
// an entry without a model) the calls answer null, empty, false, 0 or an empty list and the
// setters do nothing. Switching the key tells nobody: an element sees the other model when it
// reads again. UI thread only.
template <class I>
class ZvSwitchable : public I, public RefCounted, public IZvSwitchableKey {
public:
    ZvSwitchable() { this->enabled = 0; }

    // Replaces (and releases) a model held under the key; a null model makes an entry that finds
    // none.
    void Insert(const QString& key, const ZvPropRef<I>& model) { models.insert(key, model); }
    void SetCurrentKey(const QString& key) override { currentKey = key; }
    const QString& GetCurrentKey() const override { return currentKey; }
    void SetName(const QString& text) { name = text; }
    // The model under the current key, or null.
    ZvPropRef<I> GetCurrentModel() const {
        return models.isEmpty() ? ZvPropRef<I>() : models.value(currentKey);
    }

    ZvPropRef<IZvProp> GetProp() override {
        const ZvPropRef<I> model = GetCurrentModel();
        return model ? model->GetProp() : ZvPropRef<IZvProp>();
    }
    ZvPropRef<IZvProp> GetProp() const override {
        const ZvPropRef<I> model = GetCurrentModel();
        return model ? std::as_const(*model).GetProp() : ZvPropRef<IZvProp>();
    }
    void Commit() override {
        if (const ZvPropRef<I> model = GetCurrentModel()) {
            model->Commit();
        }
    }
    void InitTexts() override {
        if (const ZvPropRef<I> model = GetCurrentModel()) {
            model->InitTexts();
        }
    }
    // The switchable's own, never the current model's.
    QString GetName() const override { return name; }
    QString GetLabel() const override { return Read(&IZvPropModel::GetLabel); }
    QString GetDescription() const override { return Read(&IZvPropModel::GetDescription); }
    bool IsEnabled() const override { return Read(&IZvPropModel::IsEnabled); }
    void SetEnabled(bool on) override {
        if (const ZvPropRef<I> model = GetCurrentModel()) {
            model->SetEnabled(on);
        }
    }

protected:
    // The current model's answer to a const call, a default value without one. The model is held
    // for the call.
    template <class R, class C, class... Args>
    R Read(R (C::*call)(Args...) const, Args... args) const {
        const ZvPropRef<I> model = GetCurrentModel();
        return model ? ((*model).*call)(args...) : R();
    }
    // The current model's call that returns nothing; nothing without one.
    template <class C, class... Params, class... Args>
    void Write(void (C::*call)(Params...), Args&&... args) {
        if (const ZvPropRef<I> model = GetCurrentModel()) {
            ((*model).*call)(std::forward<Args>(args)...);
        }
    }

private:
    QHash<QString, ZvPropRef<I>> models;
    QString currentKey;
    QString name;
};

class ZvPropModelSwitchableInt : public ZvSwitchable<IZvPropModelInt> {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QString GetValueFormat() const override { return Read(&IZvPropModelInt::GetValueFormat); }
    QString GetMinText() const override { return Read(&IZvPropModelInt::GetMinText); }
    QString GetMaxText() const override { return Read(&IZvPropModelInt::GetMaxText); }
    // Zeros without a current model.
    void GetRange(ZvPropIntValue& out) const override;
    void SetValue(int value) override { Write(&IZvPropModelInt::SetValue, value); }
    int GetValue() const override { return Read(&IZvPropModelInt::GetValue); }
};

class ZvPropModelSwitchableBinary : public ZvSwitchable<IZvPropModelBinary> {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QString GetStateText(bool on) const override {
        return Read(&IZvPropModelBinary::GetStateText, on);
    }
    void SetChecked(bool on) override { Write(&IZvPropModelBinary::SetChecked, on); }
    bool IsChecked() const override { return Read(&IZvPropModelBinary::IsChecked); }
};

class ZvPropModelSwitchableSelectable : public ZvSwitchable<IZvPropModelSelectable> {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    QList<QString> GetOptions() const override { return Read(&IZvPropModelSelectable::GetOptions); }
    void SetSelected(int index) override { Write(&IZvPropModelSelectable::SetSelected, index); }
    int GetSelected() const override { return Read(&IZvPropModelSelectable::GetSelected); }
};
