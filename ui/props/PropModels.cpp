/*
 * Implements the value models between the settings screen and the properties. Each call asks the
 * property anew for its typed access and does without it when the answer is null, so the value
 * stays in the property; only the text choice also remembers an index. Commit brings a model in
 * line with its property, and for integers and flags it does so by writing the current value back
 * through the model's setter.
 */
#include "ui/props/PropModels.h"

#include <QObject>

#include "ui/context/Resource.h"
#include "ui/util/Strings.h"

// Walks from model to property to registry to resource; a null at any step ends in an empty text.
QString ZvPropModel::GetEngineText(const IZvPropModel& model, int id) {
    const ZvPropRef<IZvProp> prop = model.GetProp();
    const ZvPropRef<IZvProps> registry = prop ? prop->GetProps() : nullptr;
    const ZvPropRef<IZvResource> resource = registry ? registry->GetResource() : nullptr;
    return resource ? zorvo::FromStr(resource->GetString(id)) : QString();
}

// --- the slider ---

void ZvPropModelInt::GetRange(ZvPropIntValue& out) const {
    const ZvPropRef<IZvPropSetterInt> access = ReadInt();
    if (!access) {
        // Overwrites whatever the caller had in out, so no old bounds survive.
        out = ZvPropIntValue();
        return;
    }
    const ZvPropRange range = access->GetRange();
    out.minimum = range.minimum;
    out.value = access->Get();
    out.maximum = range.maximum;
}

void ZvPropModelInt::SetValue(int value) {
    const ZvPropRef<IZvPropSetterInt> access = WriteInt();
    if (access) {
        access->Set(value);
    }
}

int ZvPropModelInt::GetValue() const {
    const ZvPropRef<IZvPropSetterInt> access = ReadInt();
    return access ? access->Get() : 0;
}

void ZvPropModelInt::Commit() {
    // Not a no-op when the stored value lies outside the range: with bounds 0 to 10 and a stored
    // 15, the property clamps to 10, sees a difference, then stores and announces it.
    SetValue(GetValue());
}

// --- the switch ---

void ZvPropModelBinary::SetChecked(bool on) {
    const ZvPropRef<IZvPropSetterBool> access = WriteBool();
    if (access) {
        access->Set(on);
    }
}

bool ZvPropModelBinary::IsChecked() const {
    const ZvPropRef<IZvPropSetterBool> access = ReadBool();
    return access ? access->Get() : false;
}

void ZvPropModelBinary::Commit() {
    SetChecked(IsChecked());
}

// --- choices ---

void ZvPropModelSelectableInt::SetSelected(int index) {
    const ZvPropRef<IZvPropSetterInt> access = WriteInt();
    if (access) {
        access->Set(index);
    }
}

int ZvPropModelSelectableInt::GetSelected() const {
    const ZvPropRef<IZvPropSetterInt> access = ReadInt();
    return access ? access->Get() : 0;
}

void ZvPropModelSelectableInt::Commit() {
    // Without access nothing is written, rather than the 0 that GetSelected would answer.
    const ZvPropRef<IZvPropSetterInt> access = ReadInt();
    if (access) {
        SetSelected(access->Get());
    }
}

void ZvPropModelSelectableString::SetSelected(int index) {
    // Tested before the write, because the index is used to read optionValues below.
    if (index < 0 || index >= optionValues.size()) {
        return;
    }
    const ZvPropRef<IZvPropSetterString> access = WriteString();
    if (access) {
        access->Set(optionValues[index]);
    }
    selected = index;
}

void ZvPropModelSelectableString::Commit() {
    const ZvPropRef<IZvPropSetterString> access = ReadString();
    const QString stored = access ? access->Get() : QString();
    // With values {a, b, a}, a stored b selects 1 and a stored a selects 0. A stored c is not
    // found and shows as 0, while the property keeps c. Without access the search is skipped, so
    // that an empty option value cannot match the default text.
    const int found = access ? optionValues.indexOf(stored) : -1;
    selected = found < 0 ? 0 : found;
}

// --- colours ---

namespace {

struct ColorRow {
    const char* name;
    const char* text;
};
// The row number is what the property stores, so moving or removing a row changes the colour
// behind values already saved: red is 2 only while it stays the third row. The texts are only
// marked for translation here and are translated in InitTexts.
const ColorRow kColors[] = {
    {"#FFA200", QT_TRANSLATE_NOOP("QObject", "Orange")},
    {"#00ADEE", QT_TRANSLATE_NOOP("QObject", "Blue")},
    {"red", QT_TRANSLATE_NOOP("QObject", "Red")},
    {"green", QT_TRANSLATE_NOOP("QObject", "Green")},
    {"yellow", QT_TRANSLATE_NOOP("QObject", "Yellow")},
    {"blue", QT_TRANSLATE_NOOP("QObject", "Dark Blue")},
    {"black", QT_TRANSLATE_NOOP("QObject", "Black")},
    {"#C6C3B5", QT_TRANSLATE_NOOP("QObject", "Ash Grey")},
};

}  // namespace

ZvPropModelColors::ZvPropModelColors(const ZvPropRef<IZvProp>& prop)
    : ZvPropModelSelectableInt(prop) {
    for (const ColorRow& row : kColors) {
        QColor color;
        color.setNamedColor(QString::fromLatin1(row.name));
        colors.append(color);
    }
    const ZvPropRef<IZvPropSetterInt> access = WriteInt();
    if (access) {
        // Eight rows give the range 0 to 7. SetRange leaves the stored value alone; an index
        // beyond 7 is brought in by a later write that clamps, such as the model's Commit.
        access->SetRange({0, static_cast<int32_t>(colors.size() - 1)});
    }
}

void ZvPropModelColors::InitTexts() {
    label = QObject::tr("Color");
    description = QObject::tr("Selects a color");
    QList<QString> texts;
    for (const ColorRow& row : kColors) {
        // Same row order as the constructor's colours, so one index fits both lists.
        texts.append(QObject::tr(row.text));
    }
    SetOptions(texts);
}
