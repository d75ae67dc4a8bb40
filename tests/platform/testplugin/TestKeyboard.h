#pragma once

#include <QGraphicsObject>
#include <QObject>
#include <QPointer>

#include "platform/sdk/im/MAbstractInputMethod.h"
#include "platform/sdk/im/MInputMethodPlugin.h"

class QGraphicsScene;
class QGraphicsView;

// A key of the test keyboard: a box with a label that reports a click.
class ZorvoTestKey : public QGraphicsObject {
    Q_OBJECT
public:
    ZorvoTestKey(const QString& label, const QString& text, const QSizeF& size);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void Clicked(const QString& text);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString label_;
    QString text_;
    QSizeF size_;
    bool pressed_ = false;
};

// Three keys, h, i and space, along the bottom of the screen: a letter grows the preedit, space
// commits it with a space.
class ZorvoTestKeyboardInputMethod : public MAbstractInputMethod {
    Q_OBJECT
public:
    ZorvoTestKeyboardInputMethod(MAbstractInputMethodHost* host, QWidget* mainWindow);
    ~ZorvoTestKeyboardInputMethod() override;

    void show() override;
    void hide() override;
    void reset() override;

private:
    void HandleKey(const QString& text);
    QRect KeyboardRect() const;

    QPointer<QGraphicsView> view_;
    QGraphicsScene* scene_;
    QString preedit_;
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
