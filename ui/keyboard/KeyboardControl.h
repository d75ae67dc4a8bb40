#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <cstdint>

#include "runtime/Str.h"
#include "ui/engine/EngineSurfaces.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/Font.h"
#include "ui/panel/Control.h"

// The keyboard's control, window 0. It turns touches into key feedback (the key under each
// finger, its key bubble, a feedback when a moving finger reaches another key) before it hands
// them down the control's road, and it is the surface the engine draws its keyboard window into:
// a paint of the host asks the engine to redraw the whole window, whose drawing calls arrive
// through the bridge inside the paint bracket. Images come from the application context, fonts
// from its font loader. Lives by its count; UI thread only.
class ZvKeyboardControl : public ZvControl, public IZvKeyboardSurface {
public:
    static constexpr int kWindowId = 0;
    static constexpr int kMaxFrameRate = 20;
    static constexpr uint8_t kNoKey = 255;
    // The key objects drawn with the background: object 0 on key 45, object 2 on key 79.
    static constexpr unsigned kFirstKeyObject = 0;
    static constexpr int kFirstKeyObjectKey = 45;
    static constexpr unsigned kSecondKeyObject = 2;
    static constexpr int kSecondKeyObjectKey = 79;

    ZvKeyboardControl(const ZvPanelContextRef& context, const ZvWidgetRef& host);
    ~ZvKeyboardControl() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // Once, by the keyboard panel: flexible size, the engine keyboard's size, host flag 1, ready.
    void Initialize();
    // The four configuration values.
    void ReadConfig();

    // --- the host's events ---
    void OnTouch(int type, const ZvTouchPoint& point) override;
    void OnMove(int x, int y) override;
    void OnVisibilityChanged(bool shown) override;
    // Reads the configuration again and repaints.
    void OnConfigChanged(bool unchanged) override;
    // The engine redraws its whole keyboard window into the open paint.
    void PaintContent() override;

    // --- IZvEngineSurface ---
    void Invalidate() override { ZvControl::Invalidate(); }
    void UpdateRect(const ZVRect& rect) override { ZvControl::UpdateRect(rect); }
    void SetBackgroundColor(unsigned int color) override { ZvControl::SetBackgroundColor(color); }
    void SetVisible(bool visible) override { ZvControl::SetVisible(visible); }
    void SetGeometry(const ZVRect& rect) override { ZvControl::SetGeometry(rect); }
    ZVRect GetScreenGeometry() const override { return ZvControl::GetScreenGeometry(); }

    // --- IZvKeyboardSurface, in the engine's order ---
    void DrawPolyline(unsigned int color, const QList<QPoint>& points, int width) override;
    void DrawKeyboard(const Str& name) override;
    void DrawImage(const Str& name, const ZVRect& source, const ZVRect& target) override;
    void DrawKeyImage(const Str& name, const ZVRect& rect, int scaleMode, int horizontal,
                      int vertical) override;
    void DrawText(const Str& text, const ZVRect& rect, unsigned int color, const Str& family,
                  int size, int horizontal, int vertical) override;
    void DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int width) override;
    void DrawBorder(unsigned int color) override;
    void DrawKeyHighlight(const ZVRect& rect, int type) override;
    bool IsVisible() const override { return ZvControl::IsVisible(); }
    int Show() override;
    void MapToScreen(QPoint& point) override;
    // Every paint measures the label sizes afresh: the keyboard may have changed since the last.
    void BeginPaint() override;
    void EndPaint() override { ZvControl::EndPaint(); }

    // --- the touch road's steps ---
    void OnTouchDown(const ZvTouchPoint& point, uint8_t key);
    void OnTouchMove(const ZvTouchPoint& point, uint8_t key);
    void OnTouchUp(const ZvTouchPoint& point, uint8_t key);
    // The key's rectangle grown by the glow scale; empty for no key.
    ZVRect GetKeyBubbleRect(uint8_t key);
    // Shows the key's bubble over GetKeyBubbleRect; false for no key or no bubble.
    bool ShowKeyBubble(uint8_t key, int touchId);
    void ShowDebugTouch(const ZvTouchPoint& point, uint8_t key);
    void HideDebugTouch();

    // --- the text road's steps ---
    void DrawTextLine(const Str& text, const Str& family, int size, const ZVRect& rect,
                      unsigned int color, int horizontal, int vertical);
    void DrawTextLines(QStringList lines, const Str& family, int size, ZVRect rect,
                       unsigned int color, int horizontal, int vertical);
    // The rectangle of the key at the point shrunk by the percent (half on each side); false
    // when no key lies there.
    bool GetKeyTextRect(const QPoint& point, int percent, ZVRect& area);
    // The font of the kind, made smaller by tenths (not below 7) until the text fits the width;
    // null when the first font cannot be made.
    RefPtr<ZvFont> FitFont(const QString& text, int kind, const Str& family, int size,
                           int maximumWidth);
    // A size below 0 is the kind's configured size.
    RefPtr<ZvFont> GetFont(int kind, const Str& family, int size);
    // Pixel sizes of single-line key labels while the engine leaves text sizes to us, so that
    // every letter key shows its label at one size and every function key at another: letter
    // fits the widest letters into the narrowest key's inner area, word is a share of it. 0
    // when there is no key or no font.
    struct LabelSizes {
        int letter = 0;
        int word = 0;
    };
    LabelSizes GetLabelSizes(const Str& family);
    void DrawKeyObject(unsigned objectIndex, int keyIndex);

    // What tests and tools read.
    bool HasEngineTextLayout() const { return engineTextLayout; }
    int GetGlowScale() const { return glowScale; }
    bool IsDebugTouchBubble() const { return debugTouchBubble; }
    bool IsDebugRegions() const { return debugRegions; }
    bool IsCombineTextLines() const { return combineTextLines; }
    const QHash<int, uint8_t>& GetTouchKeys() const { return touchKeys; }
    const Str& GetBackgroundName() const { return backgroundName; }
    RefPtr<ZvBitmap> GetBackground() const { return background; }

private:
    // The engine's keyboard face; null without an engine.
    ZvFaceRef<IZvKeyboard> Keyboard();
    ZVRect KeyRect(int key);
    RefPtr<ZvBitmap> LoadBitmap(const Str& name, const QSize& size, int scaleMode, int flags);

    Str backgroundName;
    RefPtr<ZvBitmap> background;
    QHash<int, uint8_t> touchKeys;
    bool engineTextLayout = false;
    int glowScale = 0;
    bool debugTouchBubble = false;
    bool debugRegions = false;
    bool combineTextLines = true;
    // GetLabelSizes' result for the family, until the next paint.
    LabelSizes labelSizes;
    Str labelFamily;
    bool labelSizesMeasured = false;
};

// Width and height of the engine's current keyboard screen in its current orientation; 0 x 0
// without a loaded keyboard.
QSize GetKeyboardLayoutSize();
