#pragma once

#include "platform/sdk/im/MInputMethod.h"
#include "ui/runtime/RefCounted.h"

class MSceneWindow;
class ZorvoPlainWindow;
class ZvAppContext;

namespace zorvo {

// What the keyboard panel asks of the input method that owns it: its windows, its context, the
// stored landscape keyboard choice and the host's input-method mode, and the plugin switch.
// ZorvoInputMethod answers it; the panel's tests use a fake.
class KeyboardPanelOwner {
public:
    virtual int GetLandscapeKeyboardSize() = 0;
    virtual void SetLandscapeKeyboardSize(int size) = 0;
    virtual int GetInputMethodMode() = 0;
    virtual MSceneWindow* GetSceneWindow() = 0;
    virtual ZorvoPlainWindow* GetPlainWindow() = 0;
    // A new counted reference; null without one.
    virtual RefPtr<ZvAppContext> GetPanelContext() = 0;
    virtual bool IsPluginSwitchAllowed() = 0;
    virtual void SwitchInputMethod(MInputMethod::SwitchDirection direction) = 0;

protected:
    ~KeyboardPanelOwner() = default;
};

}  // namespace zorvo
