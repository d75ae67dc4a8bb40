#pragma once

#include <QObject>
#include <QPointer>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/im/MInputMethodPlugin.h"
#include "platform/sdk/touch/MSceneWindow.h"
#include "platform/sdk/touch/MStyle.h"
#include "platform/sdk/touch/MWindow.h"

class MFeedback;

// The keys' style class: its creator is the plugin's, so the theme knows it only while the plugin
// is loaded.
class ZorvoTestKeyStyle : public MWidgetStyle {
    Q_OBJECT
};

// A key of the test keyboard: a box with a label that reports a click.
class ZorvoTestKey : public MWidget {
    Q_OBJECT
public:
    ZorvoTestKey(const QString& label, const QString& text, QGraphicsItem* parent);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void Pressed();
    void Clicked(const QString& text);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString label_;
    QString text_;
    bool pressed_ = false;
};

// Three keys, h, i and space, along the bottom of the visible scene of a toolkit window: a
// letter grows the preedit, space commits it with a space. The keys sit in a manually managed
// scene window; the window turns with the application.
class ZorvoTestKeyboardInputMethod : public MAbstractInputMethod {
    Q_OBJECT
public:
    ZorvoTestKeyboardInputMethod(MAbstractInputMethodHost* host, QWidget* mainWindow);
    ~ZorvoTestKeyboardInputMethod() override;

    void show() override;
    void hide() override;
    void reset() override;
    void handleAppOrientationChanged(int angle) override;

private:
    void HandleKey(const QString& text);
    void HandleOrientationChangeFinished();
    // The keys over the visible scene, and the scene window as the screen region.
    void LayOut();
    void ReportRegion();

    bool madeComponentData_ = false;
    QPointer<MWindow> window_;
    QPointer<MSceneWindow> sceneWindow_;
    QList<ZorvoTestKey*> keys_;
    MFeedback* feedback_ = nullptr;
    QString preedit_;
    bool shown_ = false;
};

class ZorvoTestKeyboardPlugin : public QObject, public MInputMethodPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MInputMethodPlugin_iid)
    Q_INTERFACES(MInputMethodPlugin)
public:
    QString name() const override;
    QStringList languages() const override;
    MAbstractInputMethod* createInputMethod(MAbstractInputMethodHost* host,
                                            QWidget* mainWindow) override;
    MAbstractInputMethodSettings* createInputMethodSettings() override;
    QSet<MInputMethod::HandlerState> supportedStates() const override;
};
