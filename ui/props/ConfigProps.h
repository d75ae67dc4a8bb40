#pragma once

#include <QString>
#include <climits>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

class ZvConfig;

// Settings that live in one key of the UI configuration. Every read goes to the store; a Set
// writes only a value that differs from what Get answers now, and announces only what it wrote.
// The key is used as given for the store, the property's name is the key lower-cased. Properties
// never save: the registry's delayed save writes the file. A property without a store reads
// empty, 0 or false and writes nothing. UI thread only.
class ZvPropConfig : public IZvProp {
public:
    ~ZvPropConfig() override;

    const QString& GetKey() const { return key; }

protected:
    // The kinds' constructors write the default when the store lacks the key; a present key is
    // left as it is, whatever its text. Nothing is announced.
    ZvPropConfig(const ZvPropRef<IZvProps>& registry, int type, const QString& key,
                 const RefPtr<ZvConfig>& config);

    RefPtr<ZvConfig> config;
    QString key;
};

class ZvPropConfigString : public RefCounted, public ZvPropConfig, public IZvPropSetterString {
public:
    ZvPropConfigString(const ZvPropRef<IZvProps>& registry, const QString& key,
                       const RefPtr<ZvConfig>& config, const QString& defaultText);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterString> QueryString() override { return this; }
    ZvPropRef<IZvPropSetterString> QueryString() const override {
        return const_cast<ZvPropConfigString*>(this);
    }

    // Empty when the key is absent.
    QString Get() const override;
    // Compares exactly (case matters).
    void Set(const QString& text) override;
};

class ZvPropConfigInt : public RefCounted, public ZvPropConfig, public IZvPropSetterInt {
public:
    // The range of a property created without one.
    static constexpr ZvPropRange kFullRange{0, INT_MAX};

    // The default is written unclamped: the models' Commit brings it into the range.
    ZvPropConfigInt(const ZvPropRef<IZvProps>& registry, const QString& key,
                    const RefPtr<ZvConfig>& config, const ZvPropRange& range, int defaultValue);
    ZvPropConfigInt(const ZvPropRef<IZvProps>& registry, const QString& key,
                    const RefPtr<ZvConfig>& config, int defaultValue);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterInt> QueryInt() override { return this; }
    ZvPropRef<IZvPropSetterInt> QueryInt() const override {
        return const_cast<ZvPropConfigInt*>(this);
    }

    // The stored number as it is, also outside the range; 0 for an absent key or a text that is
    // not a number.
    int Get() const override;
    // Clamped into the range first (below the minimum gives the minimum, else at most the
    // maximum).
    void Set(int value) override;
    ZvPropRange GetRange() const override { return range; }
    void SetRange(const ZvPropRange& bounds) override { range = bounds; }

private:
    ZvPropRange range;
};

class ZvPropConfigBool : public RefCounted, public ZvPropConfig, public IZvPropSetterBool {
public:
    ZvPropConfigBool(const ZvPropRef<IZvProps>& registry, const QString& key,
                     const RefPtr<ZvConfig>& config, bool defaultValue);

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    ZvPropRef<IZvPropSetterBool> QueryBool() override { return this; }
    ZvPropRef<IZvPropSetterBool> QueryBool() const override {
        return const_cast<ZvPropConfigBool*>(this);
    }

    // "true"/"false" in any case or a number (not 0 is true); false otherwise. Stored "1"/"0".
    bool Get() const override;
    void Set(bool on) override;
};
