#pragma once

#include <QPointF>
#include <QString>

#include "ui/runtime/RefCounted.h"

class IZvTextBubble;
class QObject;

// A transient popup above the keyboard: the glow of a pressed key or a text bubble. The bubble
// widgets implement it; the bubble managers keep bubbles by name and reuse finished ones. It lies
// here, below the bubbles, because the panel's widgets hold their key glow through it. UI thread
// only.
class IZvBubble : public IRefCounted {
public:
    // Shows it, arms its automatic hide after its dwell time and animates it in.
    virtual void Show() = 0;
    // Animates it out.
    virtual void Hide() = 0;
    // Hides it after its dwell time (10 ms without one); while it is still coming in, after it
    // arrived.
    virtual void ScheduleHide() = 0;
    // Jumps to hidden without animation and without a completion: it stays visible at level 0.
    virtual void HideImmediately(int unused) = 0;
    // How long it stays shown by itself; 0 until hidden, a negative time counts as 0.
    virtual void SetDwellTime(int ms) = 0;
    virtual bool IsShown() = 0;
    // Takes it out of its scene and away from its parent item, so that only its counted holders
    // keep it.
    virtual void RemoveFromScene() = 0;
    // Whether its manager takes it back when a hide completes; on while hidden: at once.
    virtual void SetAutoRelease(bool on) = 0;
    virtual bool IsAutoRelease() = 0;
    // Its key in its manager.
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name) = 0;
    // Free for the owner.
    virtual void SetTag(int tag) = 0;
    virtual int GetTag() = 0;
    // Free for the owner: where the bubble points to.
    virtual void SetAnchor(const QPointF& anchor) = 0;
    virtual QPointF GetAnchor() = 0;
    // The widget, which emits OnComplete(IZvBubble*) when a hide completes.
    virtual QObject* GetQObject() = 0;
    // Its text face; null for a bubble without text.
    virtual RefPtr<IZvTextBubble, PointeeTraits<IRefCounted>> QueryTextBubble() = 0;
};

using ZvBubbleRef = RefPtr<IZvBubble, PointeeTraits<IRefCounted>>;
using ZvTextBubbleRef = RefPtr<IZvTextBubble, PointeeTraits<IRefCounted>>;
