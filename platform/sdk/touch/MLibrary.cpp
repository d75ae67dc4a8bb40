/*
 * Keeps registered names in a function-local static, so registrations made during static
 * initialisation find it ready.
 */
#include "platform/sdk/touch/MLibrary.h"

namespace {

QStringList& Names() {
    static QStringList names;
    return names;
}

}  // namespace

MLibrary::MLibrary(const QString& name) : name_(name) {
    Names().append(name);
}

MLibrary::~MLibrary() {
    Names().removeOne(name_);
}

QStringList MLibrary::registeredNames() {
    return Names();
}
