#pragma once

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/ui/RecordingBubble.h"
#include "support/ui/RecordingIme.h"
#include "ui/engine/Engine.h"
#include "ui/engine/TouchInfo.h"
#include "ui/graphics/FontLoader.h"
#include "ui/graphics/ImageCache.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/PanelContext.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// An engine keyboard of given key rectangles (screen units): KeyAt answers the first key whose
// rectangle holds the point, 255 for none. Its key objects are kept; everything else answers
// empty.
class FakeKeyboard : public IZvKeyboard, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    int GetKeyboardType() override { return 0; }
    void SetKeyboardType(int /*type*/) override {}
    void SetOrientation(int /*orientation*/) override {}
    int GetOrientation() override { return 0; }
    int GetShiftState() override { return 0; }
    void ReservedOne(int) override {}
    void ReservedTwo(int) override {}
    int ScaleX(short length) override { return length; }
    int ScaleY(short length) override { return length; }
    QSize GetKeyUnitSize() override { return QSize(); }
    QSize GetKeySizeHint() override { return QSize(); }
    void AddKeyboardObserver(IZvKeyboardObserver* /*observer*/) override {}
    void RemoveKeyboardObserver(IZvKeyboardObserver* /*observer*/) override {}
    void ClearKeyboardObservers() override {}
    int8_t GetGridLines() override { return 0; }
    void SetGridLines(int8_t /*on*/) override {}
    void AddKeyObject(const RefPtr<ZvKey>& key) override;
    void RemoveKeyObject(unsigned int index) override { keyObjects.erase(index); }
    RefPtr<ZvKey> FindKeyObject(unsigned int index) override;
    int KeyAt(const QPoint& point) override;
    ZVRect GetKeyRect(int index) override;

    std::vector<ZVRect> keys;
    std::map<unsigned int, RefPtr<ZvKey>> keyObjects;
};

// A font loader that writes down every font asked of it (kind, family, size) and makes it as the
// loader does.
class RecordingFontLoader : public ZvFontLoader {
public:
    struct Ask {
        int kind;
        QString family;
        int size;
    };
    using ZvFontLoader::CreateFont;
    using ZvFontLoader::ZvFontLoader;
    RefPtr<ZvFont> CreateFont(int kind, const QString& family, int size, int unit) override {
        asks.push_back({kind, family, size});
        return ZvFontLoader::CreateFont(kind, family, size, unit);
    }
    std::vector<Ask> asks;
};

// An engine that only takes touches, and records them. Everything else answers empty.
class RecordingTouchEngine : public IZvEngine, public IZvTouchContext, public RefCounted {
public:
    struct Recorded {
        int window;
        int type;
        ZvTouchInfo sample;  // a copy: the control's lives for the call only
    };

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    // --- IZvTouchContext ---
    void Touch(int window, int type, const ZvTouchInfo& sample) override;

    // --- IZvEngine ---
    int Start(const ZvEngineContextRef& /*context*/) override { return kStarted; }
    void Stop() override {}
    bool IsStarted() override { return true; }
    void Hide() override {}
    void Show() override {}
    // Kind 2 answers textLayout; every other kind 0.
    int GetSetting(int kind) override { return kind == 2 ? textLayout : 0; }
    void Reset() override { ++resets; }
    ZvEngineContextRef GetContext() override;
    ZvFaceRef<IZvKeyboard> GetKeyboard() override;
    ZvFaceRef<IZvKeyboard> GetKeyboard2() override;
    ZvFaceRef<IZvUserDatabase> GetUserDatabase() override;
    ZvFaceRef<IZvLang> GetLanguages() override;
    ZvFaceRef<IZvResource> GetResource() override;
    ZvFaceRef<IZvProps> GetProps() override;
    ZvFaceRef<IZvChoiceContext> GetChoiceContext() override;
    ZvFaceRef<IZvEditorContext> GetEditorContext() override;
    ZvFaceRef<IZvTouchContext> GetTouchContext() override { return this; }
    Str GetHelpLanguage() override;
    Str GetLanguageName() override;
    int GetLanguageCapabilities() override { return 0; }
    void SetLocaleName(const QString& /*locale*/) override {}
    void SetLocale(const QString& /*language*/, const QString& /*country*/) override {}
    QString GetDefaultLanguageName() override { return QString(); }
    QString FindLanguageForLocale(const QString& /*language*/,
                                  const QString& /*country*/) override {
        return QString();
    }
    void NotifyKeyboardChanged() override {}
    void SetVisible(bool visible) override { visibility.push_back(visible); }
    void NotifyKeyboardEvent(intptr_t /*value*/) override { ++keyboardEvents; }

    std::vector<Recorded> touches;
    int resets = 0;
    // What GetKeyboard answers (none unless set) and GetSetting (2).
    ZvFaceRef<IZvKeyboard> keyboard;
    int textLayout = 0;
    // Every SetVisible and NotifyKeyboardEvent.
    std::vector<bool> visibility;
    int keyboardEvents = 0;
};

// The application context as the panel's parts see it, for tests: a configuration of its own in a
// fresh temporary folder holding the built-in defaults only, a recording engine, an injected layout
// context (by default a desktop one on an 800 x 480 screen at 100 dpi, so that nothing depends on
// the host's display), deferred calls on the event loop's next pass, and a keyboard screen
// rectangle set by the test. Held through a RefPtr; deferred calls not run yet are dropped with it.
//
// For the keyboard control it also has a recording font loader over its configuration, recording
// feedback, and key and text bubbles that record what is asked of them.
class FakePanelContext : public IZvPanelContext, public IZvFontContext, public RefCounted {
public:
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 480;
    static constexpr int kScreenDpi = 100;

    FakePanelContext();
    ~FakePanelContext() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    RefPtr<ZvConfig> GetConfig() override;
    ZvFaceRef<IZvEngine> GetEngine() override { return engine; }
    ZvLayoutContextRef GetLayoutContext() override { return layout; }
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override;
    ZVRect GetKeyboardScreenRect(int area) override;
    void ResetKeyboardUi() override { ++keyboardUiResets; }
    // Images are "<name>.png" in ImageFolder(), scaled like the application's (modes 0, 3
    // stretch; 1 fits; 2 expands).
    RefPtr<ZvBitmap> GetBitmap(const QString& name, const QSize& size, int scaleMode, int flags,
                               const QString& extension) override;
    // Into panelItem's coordinates when one is set, else the scene's.
    QRectF MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) override;
    // A new recording bubble each time, kept in bubbles; null while refuseBubbles.
    ZvBubbleRef ShowKeyBubbleAt(const ZVRect& rect) override;
    // The control set by SetKeyboardControl, null before; create is ignored.
    RefPtr<ZvControl> GetKeyboardControl(bool create) override;
    void HandleCloseGesture() override { ++closeGestures; }
    void ToggleOrientation() override { ++orientationToggles; }
    // The recording font loader over this context, made at construction.
    ZvFaceRef<IZvFontLoader> GetFontLoader() override;
    ZvAppFeedbackRef GetAppFeedback() override { return feedback; }
    // Key bubbles are recording bubbles by name, kept once made; every call goes to bubbleCalls:
    // "show Key:K:T", "hide all", "hide of T".
    ZvBubbleRef ShowKeyBubble(const ZVRect& rect, int key, int touchId) override;
    ZvBubbleRef FindKeyBubble(int key, int touchId) override;
    void HideKeyBubbles() override;
    void HideKeyBubblesOf(int touchId) override;
    // "text NAME TEXT at X,Y placement P", "hide text NAME" into bubbleCalls.
    void ShowTextBubble(const QString& name, const QString& text, const QPoint& anchor,
                        int placement) override;
    void HideTextBubble(const QString& name) override;

    // --- IZvFontContext ---
    RefPtr<ZvPathResolver> GetPathResolver() override;
    // The application's font; points at the layout context's resolution.
    QFont GetFont() override;
    int PixelsToPoints(int pixels) override;

    RecordingFontLoader& Fonts() { return *fontLoader; }
    // The key bubble of the name ("Key:K:T"); null when never made.
    RecordingBubble* KeyBubble(int key, int touchId);
    // Set by the test, all zero before.
    ZVRect GetKeyboardRect() override { return keyboardRect; }
    bool WantsTouchEvents() override { return wantsTouchEvents; }
    // As the application's: made on first use while "cache.loaded.images.enabled" is on, with
    // the capacity "cache.loaded.images.bytes"; null while it is off.
    RefPtr<ZvImageCache> GetImageCache() override;
    // "<name>.<extension>" (the extension "png" when empty) of ImageFolder(), scaled to a
    // positive size with the mode's aspect (1 fits, 2 expands, else stretches), unsmoothed;
    // counted in imageLoads.
    QImage LoadImage(const QString& name, const QSize& size, int scaleMode,
                     const QString& extension) override;
    // traceColor: invalid until a test sets it, as without a tracer.
    QColor GetTraceColor() override { return traceColor; }

    // The recording engine made at construction; null after SetEngine(nullptr).
    RecordingTouchEngine* Engine() { return engine.Get(); }
    void SetEngine(const RefPtr<RecordingTouchEngine>& value) { engine = value; }
    void SetLayoutContext(const ZvLayoutContextRef& context) { layout = context; }
    // A desktop layout context on the screen.
    void SetScreen(const ZVRect& rect, int dpi = kScreenDpi);
    void SetKeyboardScreenRect(const ZVRect& rect) { keyboardScreenRect = rect; }
    // Not held: the control holds the context, and the test holds the control.
    void SetKeyboardControl(ZvControl* control) { keyboardControl = control; }
    // The area of the last GetKeyboardScreenRect, -1 before any.
    int LastKeyboardArea() const { return lastKeyboardArea; }
    // Deferred calls posted and not run yet.
    int PendingDeferred() const { return pendingDeferred; }
    ZvConfig& Config() { return *config; }

private:
    std::unique_ptr<TempDir> temp;
    RefPtr<ZvConfig> config;
    ZvLayoutContextRef layout;
    RefPtr<RecordingTouchEngine> engine;
    ZVRect keyboardScreenRect;
    ZvControl* keyboardControl = nullptr;
    RefPtr<RecordingFontLoader> fontLoader;
    std::map<std::string, RefPtr<RecordingBubble>> keyBubbles;
    int lastKeyboardArea = -1;
    int pendingDeferred = 0;

public:
    int keyboardUiResets = 0;
    int closeGestures = 0;
    int orientationToggles = 0;
    // The image service's asks (name, size) in order, and the folder it reads.
    std::vector<std::pair<QString, QSize>> bitmapAsks;
    std::string ImageFolder() const { return temp->Path(); }
    QGraphicsItem* panelItem = nullptr;
    std::vector<RefPtr<RecordingBubble>> bubbles;
    bool refuseBubbles = false;
    std::vector<std::string> bubbleCalls;
    RefPtr<RecordingFeedback> feedback{new RecordingFeedback()};
    ZVRect keyboardRect;
    bool wantsTouchEvents = false;
    // The names LoadImage was asked for, in order.
    std::vector<QString> imageLoads;
    RefPtr<ZvImageCache> imageCache;
    QColor traceColor;
    // The receiver of the deferred calls: they go with it.
    QObject deferredReceiver;
};

}  // namespace zorvo::test
