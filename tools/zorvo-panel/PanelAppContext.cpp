/*
 * Puts the keyboard panel into the context's own scene, reports its rectangle there, and deletes
 * it at shut-down or in the destructor, whichever comes first, once the bubbles are taken off it.
 */
#include "PanelAppContext.h"

#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/Bubble.h"

PanelAppContext::PanelAppContext(const QString& dataFolder, const QString& userFolder)
    : dataFolder(dataFolder), userFolder(userFolder) {}

namespace {

// Bubbles are counted by their holders: the panel must not delete one that is still held.
void DeletePanel(KeyboardPanelWidget* panel) {
    if (panel == nullptr) {
        return;
    }
    for (QGraphicsItem* child : panel->childItems()) {
        if (dynamic_cast<IZvBubble*>(child) != nullptr) {
            child->setParentItem(nullptr);
            if (child->scene() != nullptr) {
                child->scene()->removeItem(child);
            }
        }
    }
    delete panel;
}

}  // namespace

PanelAppContext::~PanelAppContext() {
    // Null if OnShutdownComplete has already deleted the panel, as QPointer clears itself;
    // otherwise the scene member still exists here.
    DeletePanel(panel.data());
}

ZVRect PanelAppContext::GetKeyboardScreenRect(int /*area*/) {
    if (!panel) {
        return ZVRect{0, 0, 0, 0};
    }
    const QRect rect = panel->sceneBoundingRect().toRect();
    // Built from width and height because QRect::right() and bottom() lie one short of the
    // exclusive edges.
    return ZVRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

KeyboardPanelWidget* PanelAppContext::CreateKeyboardPanel() {
    KeyboardPanelWidget* made = ZvAppContext::CreateKeyboardPanel();
    scene.addItem(made);
    made->setPos(0, 0);
    panel = made;
    return made;
}

void PanelAppContext::OnShutdownComplete() {
    DeletePanel(panel.data());
}
