#pragma once

#include <QString>

#include "ui/panel/Bubble.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

// The text face of a text bubble: its text and what a tap on it does. IZvBubble (the bubble
// face) lies with the panel's widgets, which hold key glows through it. UI thread only.
class IZvTextBubble : public IRefCounted {
public:
    virtual void SetText(const QString& text) = 0;
    virtual QString GetText() = 0;
    // Runs on a tap; a handler makes the bubble hide on tap, none keeps it up.
    virtual void SetTapHandler(const RefPtr<DispatchArg0<void>>& handler) = 0;
    virtual void SetHideOnTap(bool on) = 0;
    // Off: a press goes on to the items below the bubble.
    virtual void SetTapEnabled(bool on) = 0;
    virtual ZvBubbleRef QueryBubble() = 0;
};
