#pragma once

#include <QObject>
#include <QPointer>

#include "platform/plugin/InputMethodSettingsBase.h"
#include "ui/runtime/RefCounted.h"

class ZorvoSettingsInterface;
class ZvAppContext;

// The keyboard's settings object for the platform's settings application: its title and icon,
// and the settings interface whose values the application reads and writes by id. The caller
// owns it; an interface it made belongs to the interface's parent (or to the caller), so it is
// only looked at while it exists. UI thread.
class ZorvoInputMethodSettings : public QObject, public ZorvoInputMethodSettingsBase {
public:
    explicit ZorvoInputMethodSettings(const RefPtr<ZvAppContext>& context);
    ~ZorvoInputMethodSettings() override;

    // The engine's text for the keyboard's settings; empty while no engine runs.
    QString title() override;
    // Empty: the settings application shows its default icon.
    QString icon() override;
    // A new settings page each call; null when the settings cannot be reached.
    QGraphicsWidget* createContentWidget(QGraphicsWidget* parent = nullptr) override;

    // A new interface, kept while it exists (an earlier one is left to its owner); 0, nothing
    // kept, when the settings cannot be reached.
    int CreateSettingsInterface(QGraphicsWidget* parent = nullptr) override;
    // Without an interface: set does nothing, get gives 0, texts and lists are empty.
    void SetControlValue(int id, int value, int unused = 0) override;
    int GetControlValue(int id) override;
    QString GetTextValue(int id) override;
    QStringList GetListItems(int id) override;
    QString GetControlName(int id) override;
    int GetControlKind(int id) override;

    ZorvoSettingsInterface* SettingsInterface() const;

private:
    RefPtr<ZvAppContext> context;
    // The page may be deleted by its parent at any time.
    QPointer<QObject> settingsInterface;
};
