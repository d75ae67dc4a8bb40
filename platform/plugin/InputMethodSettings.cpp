/*
 * Serves the settings application from two separate pages. The framework's page is built by
 * createContentWidget and simply handed out, while the page read and written by number is built by
 * CreateSettingsInterface and remembered through a guarded pointer. Each call by id goes through
 * SettingsInterface() and falls back to a neutral answer once that page is gone.
 * CreateSettingsInterface must therefore succeed before the calls by id have any effect.
 */
#include "platform/plugin/InputMethodSettings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVector>

#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/touch/MComponentData.h"
#include "platform/settings/SettingsInterface.h"
#include "platform/settings/SettingsWidget.h"
#include "ui/context/AppContext.h"

namespace {

// The toolkit keeps the argument count and vector it is made with, so they are taken once and
// kept for the process.
void EnsureComponentData() {
    if (MComponentData::instance() != nullptr) {
        return;
    }
    static int argc = 0;
    static QVector<QByteArray> arguments;
    static QVector<char*> argv;
    if (argv.isEmpty()) {
        for (const QString& argument : QCoreApplication::arguments()) {
            arguments << argument.toLocal8Bit();
        }
        // The pointers are taken in a second pass, when the list of byte arrays has stopped
        // growing, so that they refer to the buffers kept in the static list.
        for (QByteArray& argument : arguments) {
            argv << argument.data();
        }
        argc = arguments.size();
        // The closing null is not counted in argc: two arguments give an argc of 2 and three
        // entries.
        argv << nullptr;
    }
    MComponentData::createInstance(argc, argv.data(), QCoreApplication::applicationName());
}

}  // namespace

ZorvoInputMethodSettings::ZorvoInputMethodSettings(const RefPtr<ZvAppContext>& context)
    : context(context) {}

ZorvoInputMethodSettings::~ZorvoInputMethodSettings() {
    context.Release();
}

QString ZorvoInputMethodSettings::title() {
    return LoadResourceString(context, 58);
}

QString ZorvoInputMethodSettings::icon() {
    return QString();
}

QGraphicsWidget* ZorvoInputMethodSettings::createContentWidget(QGraphicsWidget* parent) {
    auto* page = new SettingsWidgetOrila(context, parent);
    if (!page->Initialize()) {
        delete page;
        return nullptr;
    }
    return page;
}

int ZorvoInputMethodSettings::CreateSettingsInterface(QGraphicsWidget* parent) {
    EnsureComponentData();
    auto* made = new ZorvoSettingsInterface(context, parent);
    // Stored before Initialize, so SettingsInterface() already finds the page while it sets itself
    // up. An earlier page is forgotten here even if the new one then fails.
    settingsInterface = made;
    if (!made->Initialize()) {
        delete made;
        settingsInterface = nullptr;
        return 0;
    }
    return 1;
}

ZorvoSettingsInterface* ZorvoInputMethodSettings::SettingsInterface() const {
    // The downcast holds because CreateSettingsInterface is the one place that stores a page in
    // the pointer.
    return static_cast<ZorvoSettingsInterface*>(settingsInterface.data());
}

void ZorvoInputMethodSettings::SetControlValue(int id, int value, int unused) {
    if (ZorvoSettingsInterface* page = SettingsInterface()) {
        page->SetControlValue(id, value, unused);
    }
}

int ZorvoInputMethodSettings::GetControlValue(int id) {
    ZorvoSettingsInterface* page = SettingsInterface();
    return page ? page->GetControlValue(id) : 0;
}

QString ZorvoInputMethodSettings::GetTextValue(int id) {
    ZorvoSettingsInterface* page = SettingsInterface();
    return page ? page->GetTextValue(id) : QString();
}

QStringList ZorvoInputMethodSettings::GetListItems(int id) {
    ZorvoSettingsInterface* page = SettingsInterface();
    return page ? page->GetListItems(id) : QStringList();
}

QString ZorvoInputMethodSettings::GetControlName(int id) {
    ZorvoSettingsInterface* page = SettingsInterface();
    return page ? page->GetControlName(id) : QString();
}

int ZorvoInputMethodSettings::GetControlKind(int id) {
    // The kind depends on the id alone; the page is tested only so that all the calls by id agree
    // when there is none.
    return SettingsInterface() ? ZorvoSettingsInterface::GetControlKind(id) : kNoControl;
}
