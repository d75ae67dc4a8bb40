/*
 * Starts the keyboard's application context and hands it to the input methods and settings objects
 * it makes. The constructor runs CreateAppContext, and whether that worked is told by the context
 * pointer alone, which the later calls test before using it. All the objects made here share that
 * one context.
 */
#include "platform/plugin/KeyboardPlugin.h"

#include <QLocale>
#include <QtGlobal>

#include "platform/im/InputMethod.h"
#include "platform/plugin/InputMethodSettings.h"
#include "platform/sdk/touch/MLibrary.h"
#include "platform/sdk/touch/MLocale.h"

namespace {

// The toolkit finds the keyboard's styles and widgets under this name while the library is
// loaded.
const MLibrary kLibrary(QStringLiteral("libzorvo-keyboard"));

}  // namespace

ZorvoKeyboardPlugin::ZorvoKeyboardPlugin() {
    CreateAppContext();
}

ZorvoKeyboardPlugin::~ZorvoKeyboardPlugin() {
    context.Release();
}

int ZorvoKeyboardPlugin::CreateAppContext() {
    if (context) {
        return 0;
    }
    context = new ZvAppContextOrila();
    // Nonzero means the configuration failed to load. Dropping the context makes the pointer null,
    // so a later call of CreateAppContext tries again from the start.
    if (context->LoadConfig() != 0) {
        context.Release();
        return 0;
    }
    context->ScanLanguages();
    return 0;
}

QString ZorvoKeyboardPlugin::name() const {
    return QStringLiteral("ZorvoKeyboard");
}

QStringList ZorvoKeyboardPlugin::languages() const {
    QStringList names;
    if (!context) {
        return names;
    }
    for (const ZvAppContextOrila::LanguagePair& pair : context->Languages()) {
        // The first half of a pair is taken as a QLocale::Language number, so QLocale::French is
        // listed as "French".
        names << QLocale::languageToString(static_cast<QLocale::Language>(pair.first));
    }
    return names;
}

MAbstractInputMethod* ZorvoKeyboardPlugin::createInputMethod(MAbstractInputMethodHost* host,
                                                             QWidget* mainWindow) {
    if (!context) {
        qWarning("zorvo: no input method: the keyboard's configuration could not be loaded");
        return nullptr;
    }
    return new ZorvoInputMethod(context, host, mainWindow);
}

MAbstractInputMethodSettings* ZorvoKeyboardPlugin::createInputMethodSettings() {
    if (!context) {
        qWarning("zorvo: no settings: the keyboard's configuration could not be loaded");
        return nullptr;
    }
    // Done once for each plugin object and before its first settings object is made; later
    // requests leave the default locale alone.
    if (!defaultLocaleSet) {
        MLocale::setDefault(MLocale());
        defaultLocaleSet = true;
    }
    return new ZorvoInputMethodSettings(context);
}

QSet<MInputMethod::HandlerState> ZorvoKeyboardPlugin::supportedStates() const {
    return {MInputMethod::OnScreen};
}
