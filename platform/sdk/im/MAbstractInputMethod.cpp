/*
 * Gives a plugin's input method its neutral behaviour. The constructor keeps the two pointers it
 * is given and the accessors hand them back unchanged; the requests do nothing, and the queries
 * answer with empty values. A subclass can therefore override just the requests it serves, and
 * need not call the base version of those, since no state is updated here.
 */
#include "platform/sdk/im/MAbstractInputMethod.h"

MAbstractInputMethod::MAbstractInputMethod(MAbstractInputMethodHost* host, QWidget* mainWindow)
    : host_(host), mainWindow_(mainWindow) {}

MAbstractInputMethod::~MAbstractInputMethod() = default;

MAbstractInputMethodHost* MAbstractInputMethod::inputMethodHost() const {
    return host_;
}

QWidget* MAbstractInputMethod::mainWindow() const {
    return mainWindow_;
}

void MAbstractInputMethod::show() {}
void MAbstractInputMethod::hide() {}
void MAbstractInputMethod::setPreedit(const QString&, int) {}
void MAbstractInputMethod::update() {}
void MAbstractInputMethod::reset() {}
void MAbstractInputMethod::handleMouseClickOnPreedit(const QPoint&, const QRect&) {}
void MAbstractInputMethod::handleFocusChange(bool) {}
void MAbstractInputMethod::handleVisualizationPriorityChange(bool) {}
void MAbstractInputMethod::handleAppOrientationAboutToChange(int) {}
void MAbstractInputMethod::handleAppOrientationChanged(int) {}
void MAbstractInputMethod::setToolbar(QSharedPointer<const MToolbarData>) {}
void MAbstractInputMethod::processKeyEvent(const QKeyEvent&) {}
void MAbstractInputMethod::setState(const QSet<MInputMethod::HandlerState>&) {}
void MAbstractInputMethod::handleClientChange() {}
void MAbstractInputMethod::switchContext(MInputMethod::SwitchDirection, bool) {}

// An empty list tells the caller that there are no views to switch between.
QList<MInputMethodSubView> MAbstractInputMethod::subViews(MInputMethod::HandlerState) const {
    return {};
}

void MAbstractInputMethod::setActiveSubView(const QString&, MInputMethod::HandlerState) {}

// The empty id matches the empty list of subViews.
QString MAbstractInputMethod::activeSubView(MInputMethod::HandlerState) const {
    return {};
}

void MAbstractInputMethod::showLanguageNotification() {}
void MAbstractInputMethod::setKeyOverrides(const QMap<QString, QSharedPointer<MKeyOverride>>&) {}
bool MAbstractInputMethod::imExtensionEvent(MImExtensionEvent*) {
    // False reports the event as not handled, whatever its type.
    return false;
}
void MAbstractInputMethod::handleHint(int) {}
