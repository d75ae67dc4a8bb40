/*
 * Gives every property its common part: the lower-cased name, the type, and change and watcher
 * calls passed on to the registry, or dropped when there is none. Value access is refused by
 * default; a property type opens it by overriding its queries.
 */
#include "ui/props/PropInterfaces.h"

IZvProp::IZvProp(const ZvPropRef<IZvProps>& registry, int type, const QString& name)
    : registry(registry), name(name.toLower()), type(type) {}

IZvProp::~IZvProp() = default;

void IZvProp::NotifyChanged() {
    // The counted reference keeps the property alive even if a watcher releases the last other one
    // during the call.
    const ZvPropRef<IZvProp> self(this);
    if (registry) {
        registry->NotifyChanged(self);
    }
}

void IZvProp::AddWatcher(const ZvPropRef<IZvPropWatcher>& watcher) {
    if (registry) {
        registry->AddWatcher(watcher, name);
    }
}

void IZvProp::RemoveWatcher(const ZvPropRef<IZvPropWatcher>& watcher) {
    if (registry) {
        registry->RemoveWatcherName(watcher, name);
    }
}

ZvPropRef<IZvPropSetterString> IZvProp::QueryString() {
    return nullptr;
}

ZvPropRef<IZvPropSetterInt> IZvProp::QueryInt() {
    return nullptr;
}

ZvPropRef<IZvPropSetterBool> IZvProp::QueryBool() {
    return nullptr;
}

ZvPropRef<IZvPropComposite> IZvProp::QueryComposite() {
    return nullptr;
}

// Models read through these const forms, so a type that overrides only the writable query would
// accept writes but read as empty.
ZvPropRef<IZvPropSetterString> IZvProp::QueryString() const {
    return nullptr;
}

ZvPropRef<IZvPropSetterInt> IZvProp::QueryInt() const {
    return nullptr;
}

ZvPropRef<IZvPropSetterBool> IZvProp::QueryBool() const {
    return nullptr;
}

ZvPropRef<IZvPropComposite> IZvProp::QueryComposite() const {
    return nullptr;
}
