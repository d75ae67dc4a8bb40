/*
 * Keeps the process-wide state behind the static methods in one Registry. The window and the
 * observer are stored apart from the instance, so they work before createInstance and outlast its
 * destruction.
 */
#include "platform/sdk/touch/MComponentData.h"

#include "platform/sdk/touch/MWindow.h"

namespace {

struct Registry {
    MComponentData* instance = nullptr;
    MWindow* activeWindow = nullptr;
    MComponentData::EventObserver observer;
};

Registry& TheRegistry() {
    // Built on the first call, so static initialisers elsewhere can use it too.
    static Registry registry;
    return registry;
}

}  // namespace

MComponentData::MComponentData(const QString& appName) : appName_(appName) {}

MComponentData::~MComponentData() {
    if (TheRegistry().instance == this) {
        TheRegistry().instance = nullptr;
    }
}

MComponentData* MComponentData::instance() {
    return TheRegistry().instance;
}

MComponentData* MComponentData::createInstance(int&, char**, const QString& appIdentifier) {
    Registry& registry = TheRegistry();
    // A later call's identifier is ignored; the first one stays the appName.
    if (!registry.instance) {
        registry.instance = new MComponentData(appIdentifier);
    }
    return registry.instance;
}

MWindow* MComponentData::activeWindow() {
    return TheRegistry().activeWindow;
}

void MComponentData::SetActiveWindow(MWindow* window) {
    TheRegistry().activeWindow = window;
}

void MComponentData::ForgetWindow(MWindow* window) {
    // Forgetting a window that is no longer current leaves the newer one in place.
    if (TheRegistry().activeWindow == window) {
        TheRegistry().activeWindow = nullptr;
    }
}

void MComponentData::setEventObserver(EventObserver observer) {
    TheRegistry().observer = std::move(observer);
}

void MComponentData::notify(const QString& event, const QString& name) {
    // Calling an empty std::function would throw.
    if (TheRegistry().observer) {
        TheRegistry().observer(event, name);
    }
}
