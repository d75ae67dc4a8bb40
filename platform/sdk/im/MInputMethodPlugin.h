#pragma once

#include <QSet>
#include <QStringList>
#include <QtPlugin>

#include "platform/sdk/im/MInputMethod.h"

class MAbstractInputMethod;
class MAbstractInputMethodHost;
class MAbstractInputMethodSettings;
class QWidget;

#define MInputMethodPlugin_iid "com.orila.orilaimframework.MInputMethodPlugin/1.1"

// What the server asks of a loaded plugin.
class MInputMethodPlugin {
public:
    virtual ~MInputMethodPlugin() = default;
    virtual QString name() const = 0;
    virtual QStringList languages() const = 0;
    // The caller (the server) owns the input method.
    virtual MAbstractInputMethod* createInputMethod(MAbstractInputMethodHost* host,
                                                    QWidget* mainWindow) = 0;
    // The caller owns the settings; null when the plugin has none.
    virtual MAbstractInputMethodSettings* createInputMethodSettings() = 0;
    virtual QSet<MInputMethod::HandlerState> supportedStates() const = 0;
};

Q_DECLARE_INTERFACE(MInputMethodPlugin, MInputMethodPlugin_iid)
