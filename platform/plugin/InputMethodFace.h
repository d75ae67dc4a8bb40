#pragma once

#include "ui/runtime/RefCounted.h"

class KeyboardPanelWidget;
class MSceneWindow;
class MWindow;
class QGraphicsWidget;
class ZvIdleEffect;

namespace zorvo {

// What the platform application context asks of the input method: its windows, its keyboard
// panel and the close gesture. The input method hands itself to the context when it first shows
// the keyboard; the context does not own it. UI thread only.
class InputMethodFace {
public:
    // The keyboard's top-level window; null when there is none.
    virtual MWindow* GetPlainWindow() = 0;
    // The scene window that holds the keyboard panel; null before it is made.
    virtual MSceneWindow* GetSceneWindow() = 0;
    // The keyboard panel as an item: the parent of bubbles and popups, the target of the idle
    // fade. Null without a panel.
    virtual QGraphicsWidget* GetPanelItem() = 0;
    // The panel adopts the framework's keyboard panel widget and follows its drags and layouts.
    virtual void AttachKeyboardPanelWidget(KeyboardPanelWidget* widget) = 0;
    // The panel lets the effect watch its input area for activity.
    virtual void WatchForIdle(const RefPtr<ZvIdleEffect>& effect) = 0;
    // The panel asks again whether switching to another input method by gesture is allowed.
    virtual void RefreshSwitchGesture() = 0;

    // The close gesture: the framework's own reset and hide, then the host learns that the
    // keyboard hid itself.
    virtual void reset() = 0;
    virtual void hide() = 0;
    virtual void OnUserHideRequest() = 0;

protected:
    ~InputMethodFace() = default;
};

}  // namespace zorvo
