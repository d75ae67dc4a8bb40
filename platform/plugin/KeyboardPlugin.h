#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include "platform/plugin/AppContextOrila.h"
#include "platform/sdk/im/MInputMethodPlugin.h"

// The plugin object the input-method server asks for input methods and settings. Its
// construction starts the platform application context: the configuration is loaded and the
// installed languages listed. A start that failed leaves it without a context; it still names
// itself, and answers no languages, input method or settings. UI thread.
class ZorvoKeyboardPlugin : public QObject, public MInputMethodPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.orila.orilaimframework.MInputMethodPlugin/1.1")
    Q_INTERFACES(MInputMethodPlugin)

public:
    ZorvoKeyboardPlugin();
    ~ZorvoKeyboardPlugin() override;

    QString name() const override;
    // The English name of each installed language, duplicates kept.
    QStringList languages() const override;
    MAbstractInputMethod* createInputMethod(MAbstractInputMethodHost* host,
                                            QWidget* mainWindow) override;
    MAbstractInputMethodSettings* createInputMethodSettings() override;
    // The on-screen state only.
    QSet<MInputMethod::HandlerState> supportedStates() const override;

    // Starts the context unless there is one; always 0.
    int CreateAppContext();

private:
    ZvAppContextOrilaRef context;
    bool defaultLocaleSet = false;
};
