#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include "platform/sdk/im/MInputMethod.h"

class MAbstractInputMethodHost;
class MImExtensionEvent;
class MToolbarData;
class QKeyEvent;
class QPoint;
class QRect;
class QWidget;

// The base of a plugin's input method. The server calls the request operations below; each
// does nothing here, and a plugin overrides those it serves.
class MAbstractInputMethod : public QObject {
    Q_OBJECT
public:
    // The host and the main window belong to the server and outlive the input method.
    MAbstractInputMethod(MAbstractInputMethodHost* host, QWidget* mainWindow);
    ~MAbstractInputMethod() override;

    MAbstractInputMethodHost* inputMethodHost() const;
    QWidget* mainWindow() const;

    virtual void show();
    virtual void hide();
    virtual void setPreedit(const QString& preeditString, int cursorPos);
    virtual void update();
    virtual void reset();
    virtual void handleMouseClickOnPreedit(const QPoint& pos, const QRect& preeditRect);
    virtual void handleFocusChange(bool focusIn);
    virtual void handleVisualizationPriorityChange(bool priority);
    virtual void handleAppOrientationAboutToChange(int angle);
    virtual void handleAppOrientationChanged(int angle);
    virtual void setToolbar(QSharedPointer<const MToolbarData> toolbar);
    virtual void processKeyEvent(const QKeyEvent& event);
    virtual void setState(const QSet<MInputMethod::HandlerState>& state);
    virtual void handleClientChange();
    virtual void switchContext(MInputMethod::SwitchDirection direction, bool enableAnimation);
    virtual QList<MInputMethodSubView> subViews(
        MInputMethod::HandlerState state = MInputMethod::OnScreen) const;
    virtual void setActiveSubView(const QString& subViewId,
                                  MInputMethod::HandlerState state = MInputMethod::OnScreen);
    virtual QString activeSubView(MInputMethod::HandlerState state = MInputMethod::OnScreen) const;
    virtual void showLanguageNotification();
    virtual void setKeyOverrides(const QMap<QString, QSharedPointer<MKeyOverride>>& overrides);
    // True when the event was handled.
    virtual bool imExtensionEvent(MImExtensionEvent* event);
    virtual void handleHint(int hint);

signals:
    void activeSubViewChanged(const QString& subViewId,
                              MInputMethod::HandlerState state = MInputMethod::OnScreen);

private:
    MAbstractInputMethodHost* host_;
    QWidget* mainWindow_;
};
