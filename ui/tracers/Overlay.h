#pragma once

#include <QPoint>

#include "statemachine/Rect.h"
#include "ui/runtime/RefCounted.h"

// The transparent surface above the keyboard that finger traces are drawn on. UI thread only.
class IZvOverlay : public IRefCounted {
public:
    // The surface's top left on the screen.
    virtual QPoint GetPosition() = 0;
    virtual ZVRect GetGeometry() = 0;
    // Repaints the whole surface.
    virtual void Update() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetGeometry(const ZVRect& rect) = 0;
};

using ZvOverlayRef = RefPtr<IZvOverlay, PointeeTraits<IRefCounted>>;
