#pragma once

#include <QString>
#include <cstdint>

#include "ui/props/PropModels.h"
#include "ui/props/Props.h"

// The engine's own settings as properties: each reads and writes one field of the registry's
// mirror and announces its changes; the registry's save takes the mirror to the engine. Their
// models take their texts from the engine's resource texts, by a label index.

class ZvPropBoolZorvo : public RefCounted, public IZvProp, public IZvPropSetterBool {
public:
    ZvPropBoolZorvo(const RefPtr<ZvProps>& registry, const QString& name, ZvEngineFlag field);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterBool> QueryBool() override { return this; }
    ZvPropRef<IZvPropSetterBool> QueryBool() const override {
        return const_cast<ZvPropBoolZorvo*>(this);
    }

    bool Get() const override;
    void Set(bool on) override;

private:
    ZvEngineFlag field;
};

class ZvPropIntZorvo : public RefCounted, public IZvProp, public IZvPropSetterInt {
public:
    ZvPropIntZorvo(const RefPtr<ZvProps>& registry, const QString& name, ZvEngineNumber field,
                   const ZvPropRange& range);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterInt> QueryInt() override { return this; }
    ZvPropRef<IZvPropSetterInt> QueryInt() const override {
        return const_cast<ZvPropIntZorvo*>(this);
    }

    // The field as it is, also outside the range (a value read from the engine).
    int Get() const override;
    // Clamped into the range.
    void Set(int value) override;
    ZvPropRange GetRange() const override { return range; }
    void SetRange(const ZvPropRange& bounds) override { range = bounds; }

private:
    ZvEngineNumber field;
    ZvPropRange range;
};

class ZvPropModelZorvoBinary : public ZvPropModelBinary {
public:
    // Label indexes 0 to 9.
    static constexpr int kLabelCount = 10;

    ZvPropModelZorvoBinary(const ZvPropRef<IZvProp>& prop, int labelIndex)
        : ZvPropModelBinary(prop), labelIndex(labelIndex) {}

    // "On" and "Off"; the label and description of the index's resource texts (empty for an
    // index outside the table).
    void InitTexts() override;

private:
    int32_t labelIndex;
};

class ZvPropModelZorvoInt : public ZvPropModelInt {
public:
    // Label indexes 0 to 2.
    static constexpr int kLabelCount = 3;

    ZvPropModelZorvoInt(const ZvPropRef<IZvProp>& prop, int labelIndex)
        : ZvPropModelInt(prop), labelIndex(labelIndex) {}

    // The five texts of the index; all empty for an index outside the table.
    void InitTexts() override;

private:
    int32_t labelIndex;
};
