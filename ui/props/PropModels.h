#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>
#include <utility>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

// The generic value models: a slider, a switch, a choice and a set of choices over one property.
// A model reads and writes through its property's access (the property clamps and announces);
// the texts come from the subclasses' InitTexts. A model paired with a property that lacks the
// access it uses reads 0, false or the empty text and writes nothing.

// The base of every model over its shape I: the property, counted, and the name it answers with.
template <class I>
class ZvPropModelBase : public I, public RefCounted {
public:
    explicit ZvPropModelBase(const ZvPropRef<IZvProp>& prop) : prop(prop) {}

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvProp> GetProp() override { return prop; }
    ZvPropRef<IZvProp> GetProp() const override { return prop; }
    QString GetName() const override { return prop ? prop->GetName() : QString(); }

protected:
    // Reads go through the read-only queries, writes through the writable ones.
    ZvPropRef<IZvPropSetterInt> ReadInt() const {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? std::as_const(*p).QueryInt() : nullptr;
    }
    ZvPropRef<IZvPropSetterInt> WriteInt() {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? p->QueryInt() : nullptr;
    }
    ZvPropRef<IZvPropSetterBool> ReadBool() const {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? std::as_const(*p).QueryBool() : nullptr;
    }
    ZvPropRef<IZvPropSetterBool> WriteBool() {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? p->QueryBool() : nullptr;
    }
    ZvPropRef<IZvPropSetterString> ReadString() const {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? std::as_const(*p).QueryString() : nullptr;
    }
    ZvPropRef<IZvPropSetterString> WriteString() {
        const ZvPropRef<IZvProp> p = GetProp();
        return p ? p->QueryString() : nullptr;
    }

private:
    ZvPropRef<IZvProp> prop;
};

// What the models share that no shape offers.
class ZvPropModel {
public:
    ZvPropModel() = delete;
    // The engine's resource text of the id, reached through the property's registry; empty when
    // the registry has no engine any more.
    static QString GetEngineText(const IZvPropModel& model, int id);
};

class ZvPropModelInt : public ZvPropModelBase<IZvPropModelInt> {
public:
    explicit ZvPropModelInt(const ZvPropRef<IZvProp>& prop) : ZvPropModelBase(prop) {}

    QString GetValueFormat() const override { return valueFormat; }
    QString GetMinText() const override { return minText; }
    QString GetMaxText() const override { return maxText; }
    void GetRange(ZvPropIntValue& out) const override;
    // Not clamped here: the property clamps.
    void SetValue(int value) override;
    int GetValue() const override;
    // SetValue(GetValue()), both virtual.
    void Commit() override;

protected:
    QString valueFormat;
    QString minText;
    QString maxText;
};

class ZvPropModelBinary : public ZvPropModelBase<IZvPropModelBinary> {
public:
    explicit ZvPropModelBinary(const ZvPropRef<IZvProp>& prop) : ZvPropModelBase(prop) {}

    QString GetStateText(bool on) const override { return on ? onText : offText; }
    void SetChecked(bool on) override;
    bool IsChecked() const override;
    // SetChecked(IsChecked()), both virtual.
    void Commit() override;

protected:
    QString onText;
    QString offText;
};

class ZvPropModelSelectable : public ZvPropModelBase<IZvPropModelSelectable> {
public:
    explicit ZvPropModelSelectable(const ZvPropRef<IZvProp>& prop) : ZvPropModelBase(prop) {}

    QList<QString> GetOptions() const override { return options; }
    void SetOptions(const QList<QString>& texts) { options = texts; }

private:
    QList<QString> options;
};

// The selected index is the property's integer; an index is not checked against the options.
class ZvPropModelSelectableInt : public ZvPropModelSelectable {
public:
    explicit ZvPropModelSelectableInt(const ZvPropRef<IZvProp>& prop)
        : ZvPropModelSelectable(prop) {}

    void SetSelected(int index) override;
    int GetSelected() const override;
    void Commit() override;
};

// Each option stands for one stored text; the model remembers the selected index.
class ZvPropModelSelectableString : public ZvPropModelSelectable {
public:
    explicit ZvPropModelSelectableString(const ZvPropRef<IZvProp>& prop)
        : ZvPropModelSelectable(prop) {}

    // An index outside the option values changes nothing.
    void SetSelected(int index) override;
    int GetSelected() const override { return selected; }
    // Selects the first option value equal (exactly) to the stored text, 0 when none is; writes
    // nothing.
    void Commit() override;

protected:
    void SetOptionValues(const QList<QString>& values) { optionValues = values; }
    int GetOptionValueCount() const { return optionValues.size(); }

private:
    QList<QString> optionValues;
    int32_t selected = 0;
};

// Where the selection lives is the subclass's business.
class ZvPropModelMultiSelectable : public ZvPropModelBase<IZvPropModelMultiSelectable> {
public:
    explicit ZvPropModelMultiSelectable(const ZvPropRef<IZvProp>& prop) : ZvPropModelBase(prop) {}

    QList<QString> GetOptions() const override { return options; }
    void SetOptions(const QList<QString>& texts) { options = texts; }

private:
    QList<QString> options;
};

// A choice of eight colours; the selected index is the property's integer, whose range the model
// sets to the colours' indexes.
class ZvPropModelColors : public ZvPropModelSelectableInt {
public:
    explicit ZvPropModelColors(const ZvPropRef<IZvProp>& prop);

    void InitTexts() override;
    // An invalid colour outside the table.
    QColor GetColorAt(int index) const { return colors.value(index); }
    QColor GetSelectedColor() const { return GetColorAt(GetSelected()); }
    int GetColorCount() const { return colors.size(); }

private:
    QList<QColor> colors;
};
