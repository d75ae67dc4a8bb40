/*
 * Exposes single fields of the registry's engine settings as flag and number properties, and fills
 * in the texts of their models. A property holds a pointer to a member, not a value: each Get and
 * Set fetches the registry through GetProps and applies that pointer to its settings. Without a
 * registry, reads give false or 0 and writes do nothing. The models' InitTexts turn a label index
 * into resource ids through the tables below and fetch the texts by id.
 */
#include "ui/props/EngineProps.h"

#include <QObject>
#include <utility>

namespace {

// The resource ids of the switches' label and description, by label index.
struct BinaryTexts {
    int label;
    int description;
};
// The position of a row is its label index, so new rows go at the end, together with a larger
// kLabelCount. Raising the count alone still compiles and leaves the new row with ids of 0.
const BinaryTexts kBinaryTexts[ZvPropModelZorvoBinary::kLabelCount] = {
    {4, 3},    // "autocaps"
    {8, 9},    // "autospace"
    {21, 41},  // "tipindic"
    {19, 18},  // "haptics"
    {15, 12},  // unused
    {68, 69},  // "prediction"
    {72, 71},  // "prediction.auto.correction"
    {74, 75},  // "prediction.show.suggestion"
    {76, 77},  // "toast.tips.enable"
    {78, 79},  // "prediction.next.word.enable"
};

// The resource ids of the sliders' texts, by label index; the unit, when there is one, follows
// the number directly.
struct IntTexts {
    int label;
    int description;
    int minimum;
    int maximum;
    int unit;  // -1: none
};
// The columns are label, description, minimum, maximum, unit. Rows may share ids: the first and
// the last use the same minimum and maximum texts.
const IntTexts kIntTexts[ZvPropModelZorvoInt::kLabelCount] = {
    {48, 45, 47, 46, -1},  // "wcw"
    {57, 54, 56, 55, -1},  // "operation"
    {7, 6, 47, 46, 5},     // "wordtimeout"
};

}  // namespace

// --- the flag ---

ZvPropBoolZorvo::ZvPropBoolZorvo(const RefPtr<ZvProps>& registry, const QString& name,
                                 ZvEngineFlag field)
    : IZvProp(registry.Get(), kBool, name), field(field) {}

bool ZvPropBoolZorvo::Get() const {
    const ZvPropRef<IZvProps> registry = GetProps();
    // std::as_const selects the read-only access to the settings; Set uses the writable one. Any
    // non-zero byte reads as true.
    return registry && std::as_const(*registry).GetEngineSettings().*field != 0;
}

void ZvPropBoolZorvo::Set(bool on) {
    const ZvPropRef<IZvProps> registry = GetProps();
    if (!registry) {
        return;
    }
    uint8_t& stored = registry->GetEngineSettings().*field;
    const uint8_t value = on ? 1 : 0;
    // Compares the raw byte, not what Get answers: a stored 2 already reads as true, yet Set(true)
    // rewrites it to 1 and notifies.
    if (stored == value) {
        return;
    }
    stored = value;
    NotifyChanged();
}

// --- the number ---

ZvPropIntZorvo::ZvPropIntZorvo(const RefPtr<ZvProps>& registry, const QString& name,
                               ZvEngineNumber field, const ZvPropRange& range)
    : IZvProp(registry.Get(), kInt, name), field(field), range(range) {}

int ZvPropIntZorvo::Get() const {
    const ZvPropRef<IZvProps> registry = GetProps();
    // Returns the field unclamped, so a value the engine settings already hold outside the range
    // shows as it is.
    return registry ? std::as_const(*registry).GetEngineSettings().*field : 0;
}

void ZvPropIntZorvo::Set(int value) {
    const ZvPropRef<IZvProps> registry = GetProps();
    if (!registry) {
        return;
    }
    // With range 0 to 10, Set(25) stores 10 and Set(-3) stores 0. If 25 is already in the field,
    // Set(25) still changes it to 10 and notifies.
    const int32_t clamped =
        value < range.minimum ? range.minimum : (value < range.maximum ? value : range.maximum);
    int32_t& stored = registry->GetEngineSettings().*field;
    if (stored == clamped) {
        return;
    }
    stored = clamped;
    NotifyChanged();
}

// --- their models ---

void ZvPropModelZorvoBinary::InitTexts() {
    // Set ahead of the index check, so a model with an index outside the table still has its On
    // and Off texts, with an empty label and description.
    onText = QObject::tr("On");
    offText = QObject::tr("Off");
    if (labelIndex < 0 || labelIndex >= kLabelCount) {
        label.clear();
        description.clear();
        return;
    }
    label = ZvPropModel::GetEngineText(*this, kBinaryTexts[labelIndex].label);
    description = ZvPropModel::GetEngineText(*this, kBinaryTexts[labelIndex].description);
}

void ZvPropModelZorvoInt::InitTexts() {
    // The texts start empty, so an index outside the table clears all five members, including the
    // value format.
    QString texts[5];
    if (labelIndex >= 0 && labelIndex < kLabelCount) {
        const IntTexts& row = kIntTexts[labelIndex];
        texts[0] = ZvPropModel::GetEngineText(*this, row.label);
        texts[1] = ZvPropModel::GetEngineText(*this, row.description);
        // "%1" is the place of the number. Index 2 has unit id 5, so its format is "%1" followed
        // directly by that text; indexes 0 and 1 keep the bare "%1".
        texts[2] = QStringLiteral("%1");
        if (row.unit >= 0) {
            texts[2] += ZvPropModel::GetEngineText(*this, row.unit);
        }
        texts[3] = ZvPropModel::GetEngineText(*this, row.minimum);
        texts[4] = ZvPropModel::GetEngineText(*this, row.maximum);
    }
    label = texts[0];
    description = texts[1];
    valueFormat = texts[2];
    minText = texts[3];
    maxText = texts[4];
}
