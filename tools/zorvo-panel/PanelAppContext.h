#pragma once

#include <QGraphicsScene>
#include <QPointer>
#include <QString>

#include "ui/context/AppContext.h"

class KeyboardPanelWidget;

// zorvo-panel's application context: the data and user folders of the command line, a desktop
// layout context, and a scene of its own that owns the keyboard panel, at the origin. No dialogs,
// no trace surface, no choice-list control. Bubbles and tips sit on the panel itself.
class PanelAppContext : public ZvAppContext {
public:
    PanelAppContext(const QString& dataFolder, const QString& userFolder);
    ~PanelAppContext() override;

    // The panel's rectangle in the scene, which the view shows from the origin.
    ZVRect GetKeyboardScreenRect(int area) override;
    int GetKeyboardZValue(int /*layer*/) override { return 0; }
    ZvOverlayRef CreateTraceSurface() override { return ZvOverlayRef(); }
    ZvLayoutContextRef CreateLayoutContext() override { return ZvLayoutContextRef(); }
    QString GetAppDataSetting() override { return dataFolder; }
    QString GetUserDataSetting() override { return userFolder; }
    KeyboardPanelWidget* CreateKeyboardPanel() override;
    // The panel's parts hold the context: the panel goes with the shut-down.
    void OnShutdownComplete() override;

    QGraphicsScene& Scene() { return scene; }

private:
    QGraphicsScene scene;
    QPointer<KeyboardPanelWidget> panel;
    QString dataFolder;
    QString userFolder;
};
