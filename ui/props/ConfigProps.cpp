/*
 * Implements text, integer and flag properties on top of a shared ZvConfig. The three kinds follow
 * one pattern: the constructor seeds a missing key, Get asks the store, and Set compares with Get,
 * writes and then notifies. No value is cached here, so a change made directly in the store shows
 * at the next Get but is not announced by these classes.
 */
#include "ui/props/ConfigProps.h"

#include "ui/config/Config.h"

ZvPropConfig::ZvPropConfig(const ZvPropRef<IZvProps>& registry, int type, const QString& key,
                           const RefPtr<ZvConfig>& config)
    : IZvProp(registry, type, key), config(config), key(key) {}

// Defined here because the header only forward-declares ZvConfig, while the config reference is
// released with its full type known.
ZvPropConfig::~ZvPropConfig() = default;

// --- text ---

ZvPropConfigString::ZvPropConfigString(const ZvPropRef<IZvProps>& registry, const QString& key,
                                       const RefPtr<ZvConfig>& config, const QString& defaultText)
    : ZvPropConfig(registry, kText, key, config) {
    if (config && !config->HasKey(key)) {
        config->SetValue(key, defaultText);
    }
}

QString ZvPropConfigString::Get() const {
    return config ? config->GetValue(key) : QString();
}

void ZvPropConfigString::Set(const QString& text) {
    // An absent key reads as empty, so setting an empty text does not create it.
    if (!config || text == Get()) {
        return;
    }
    config->SetValue(key, text);
    // Notifies after the write, so a listener that calls Get sees the new text.
    NotifyChanged();
}

// --- integer ---

ZvPropConfigInt::ZvPropConfigInt(const ZvPropRef<IZvProps>& registry, const QString& key,
                                 const RefPtr<ZvConfig>& config, const ZvPropRange& range,
                                 int defaultValue)
    : ZvPropConfig(registry, kInt, key, config), range(range) {
    // With range 1 to 5 and default 9, Get answers 9 until a Set; even Set(9) then stores 5.
    if (config && !config->HasKey(key)) {
        config->SetInt(key, defaultValue);
    }
}

// kFullRange starts at 0, so Set(-5) on such a property stores 0.
ZvPropConfigInt::ZvPropConfigInt(const ZvPropRef<IZvProps>& registry, const QString& key,
                                 const RefPtr<ZvConfig>& config, int defaultValue)
    : ZvPropConfigInt(registry, key, config, kFullRange, defaultValue) {}

int ZvPropConfigInt::Get() const {
    return config ? config->GetInt(key, 0) : 0;
}

void ZvPropConfigInt::Set(int value) {
    // The clamped value is what gets compared: with range 10 to 20 and 20 stored, Set(30) becomes
    // 20 and neither writes nor notifies.
    const int clamped =
        value < range.minimum ? range.minimum : (value < range.maximum ? value : range.maximum);
    if (!config || clamped == Get()) {
        return;
    }
    config->SetInt(key, clamped);
    NotifyChanged();
}

// --- flag ---

ZvPropConfigBool::ZvPropConfigBool(const ZvPropRef<IZvProps>& registry, const QString& key,
                                   const RefPtr<ZvConfig>& config, bool defaultValue)
    : ZvPropConfig(registry, kBool, key, config) {
    if (config && !config->HasKey(key)) {
        config->SetBool(key, defaultValue);
    }
}

bool ZvPropConfigBool::Get() const {
    return config ? config->GetBool(key, false) : false;
}

void ZvPropConfigBool::Set(bool on) {
    // Compares meanings, not texts: a stored "true" stays as it is on Set(true) and is not
    // rewritten as "1".
    if (!config || on == Get()) {
        return;
    }
    config->SetBool(key, on);
    NotifyChanged();
}
