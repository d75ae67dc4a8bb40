#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include "statemachine/Rect.h"
#include "ui/engine/AppFeedback.h"
#include "ui/engine/Engine.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/FontLoader.h"
#include "ui/graphics/ImageCache.h"
#include "ui/panel/Bubble.h"
#include "ui/panel/LayoutContext.h"
#include "ui/runtime/Dispatch.h"
#include "ui/runtime/RefCounted.h"

class IZvFontLoader;
class QGraphicsItem;
class ZvConfig;
class ZvControl;

// What the keyboard panel's parts (controls, widgets, placement strategies) ask of the
// application context, which implements it at the top of the UI. Counted: the parts hold it.
// UI thread only.
class IZvPanelContext : public IRefCounted {
public:
    virtual RefPtr<ZvConfig> GetConfig() = 0;
    // Null before the engine exists.
    virtual ZvFaceRef<IZvEngine> GetEngine() = 0;
    virtual ZvLayoutContextRef GetLayoutContext() = 0;
    // Runs the call on a later pass of the event loop, in the order of posting; the context holds
    // the call until then.
    virtual void PostDeferred(const RefPtr<DispatchArg0<void>>& call) = 0;
    // The keyboard panel's rectangle on the screen; the area is passed along unused.
    virtual ZVRect GetKeyboardScreenRect(int area) = 0;
    // Ends the current input, hides the key bubbles, drops the choice list and cancels the
    // current trace: a finger that turns into a drag neither types nor traces.
    virtual void ResetKeyboardUi() = 0;

    // The answers below are those of a context without images, panel item or bubbles; the
    // application context gives the real ones.
    // Whether widgets with the touch mixin start on touch events (else the scene's mouse events).
    virtual bool UseTouchEvents() { return false; }
    // The named image at the size with the scale mode (3 stretches, 1 fits), null when none can
    // be loaded; flag 1 asks for the pixmap form; an empty extension is the configured one.
    virtual RefPtr<ZvBitmap> GetBitmap(const QString& /*name*/, const QSize& /*size*/,
                                       int /*scaleMode*/, int /*flags*/,
                                       const QString& /*extension*/) {
        return {};
    }
    // The rectangle, in the item's coordinates, in those of the keyboard panel's item; without a
    // panel item, in the scene's.
    virtual QRectF MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect);
    // Shows a key glow bubble over the rectangle of the panel item; null when none can be made.
    virtual ZvBubbleRef ShowKeyBubbleAt(const ZVRect& /*rect*/) { return {}; }
    // The layout context's vertical DPI times inches, truncated toward zero; 0 without a layout
    // context or for a result that is no number or beyond an int.
    virtual int InchesToPixels(double inches);
    // The keyboard control, created with the keyboard panel when create is set; null without a
    // user interface or while not created. This default has none.
    virtual RefPtr<ZvControl> GetKeyboardControl(bool create);

    // What the bubbles ask.
    // The font loader; null without one.
    virtual ZvFaceRef<IZvFontLoader> GetFontLoader() { return {}; }
    // The keyboard control's rectangle on the screen; all zero without one.
    virtual ZVRect GetKeyboardRect() { return {}; }
    // Whether the system's widgets take raw touch events.
    virtual bool WantsTouchEvents() { return false; }
    // The cache of loaded images; null while caching is off.
    virtual RefPtr<ZvImageCache> GetImageCache() { return {}; }
    // The named image of the image folder at the size with the scale mode; an empty size (below
    // 1 px in either axis) keeps the file's own; an empty extension is the configured one. Null
    // when none can be loaded.
    virtual QImage LoadImage(const QString& /*name*/, const QSize& /*size*/, int /*scaleMode*/,
                             const QString& /*extension*/) {
        return QImage();
    }

    // What the keyboard control asks.
    // The key feedback; null without one.
    virtual ZvAppFeedbackRef GetAppFeedback() { return {}; }
    // The key bubble named "Key:<touch id>:<key>", found or made over the rectangle (in the
    // keyboard control's coordinates) and placed; null when none can be made.
    virtual ZvBubbleRef ShowKeyBubble(const ZVRect& /*rect*/, int /*key*/, int /*touchId*/) {
        return {};
    }
    // The key bubble named for the key and the touch id; null when there is none.
    virtual ZvBubbleRef FindKeyBubble(int /*key*/, int /*touchId*/) { return {}; }
    // Hides every key bubble.
    virtual void HideKeyBubbles() {}
    // Hides the key bubbles of one finger only.
    virtual void HideKeyBubblesOf(int /*touchId*/) {}
    // The named text bubble with the text at the anchor (placement 2: above it); hidden again by
    // name.
    virtual void ShowTextBubble(const QString& /*name*/, const QString& /*text*/,
                                const QPoint& /*anchor*/, int /*placement*/) {}
    virtual void HideTextBubble(const QString& /*name*/) {}

    // What the choice bar asks.
    // The current tracer's colour with its alpha applied; invalid without a tracer.
    virtual QColor GetTraceColor() { return QColor(); }
    // The named image at its own size (LoadImage with an empty size); null when none loads.
    virtual RefPtr<ZvBitmap> GetBitmapUnscaled(const QString& name);
    // The panel's hide button: the platform hides the keyboard when its setting allows.
    virtual void HandleCloseGesture() {}
    // The panel's resize button: the engine keyboard's orientation 0 becomes 1, anything else 0,
    // and stays fixed so.
    virtual void ToggleOrientation() {}
};

using ZvPanelContextRef = RefPtr<IZvPanelContext, PointeeTraits<IRefCounted>>;
