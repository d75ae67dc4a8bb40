#pragma once

#include <QStringList>
#include <cstdint>

#include "ui/engine/AppEditor.h"
#include "ui/runtime/RefCounted.h"

class ZvConfig;

// What the engine facade asks of the application context that starts it.
class IZvEngineContext : public IRefCounted {
public:
    virtual RefPtr<ZvConfig> GetConfig() = 0;
    // The keyboard input locale's name split at "_" ({"en", "US"}); empty when there is none.
    virtual QStringList GetLocaleNames() = 0;
    // The system locale's name split the same way.
    virtual QStringList GetSystemLocaleNames() = 0;
    // 0 landscape, 1 portrait.
    virtual int GetOrientation() = 0;
    // Enables the languages of the platform's enabled keyboard layouts; the base does nothing.
    virtual void GetEnabledLayouts() = 0;
    // The host editor; null before the platform set one.
    virtual ZvAppEditorRef GetEditor() = 0;
};

using ZvEngineContextRef = RefPtr<IZvEngineContext, PointeeTraits<IRefCounted>>;

// A listener of the engine's keyboard. Not counted: the facade keeps plain pointers, and an
// observer removes itself before it goes.
class IZvKeyboardObserver {
public:
    virtual void OnKeyboardChanged() = 0;
    virtual void OnOrientationChanged() = 0;
    virtual void OnVisibilityChanged(bool visible) = 0;
    // The keyboard control's move, with the address of its geometry as the value.
    virtual void OnKeyboardEvent(intptr_t value) = 0;

protected:
    ~IZvKeyboardObserver() = default;
};
