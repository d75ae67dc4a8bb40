// The touch road of an engine-drawn control: a scene mouse move through the touch event mixin of
// its host and the control, to two observers and the engine's touch entry. One iteration is one
// sample; the time per iteration is the cost per sample.
#include <benchmark/benchmark.h>

#include <QGraphicsSceneMouseEvent>

#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/panel/Control.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/TouchMixin.h"
#include "ui/panel/WidgetInterfaces.h"

namespace {

// The engine's touch entry, counting what reaches it.
class CountingEngine : public IZvEngine, public IZvTouchContext, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // The object has to come from new, as the one in BenchContext does; one on the stack or held
    // by value would break here.
    void DeleteThis() override { delete this; }
    void Touch(int /*window*/, int /*type*/, const ZvTouchInfo& sample) override {
        ++touches;
        benchmark::DoNotOptimize(sample.x);
    }
    int Start(const ZvEngineContextRef& /*context*/) override { return kStarted; }
    void Stop() override {}
    bool IsStarted() override { return true; }
    void Hide() override {}
    void Show() override {}
    int GetSetting(int /*kind*/) override { return 0; }
    void Reset() override {}
    ZvEngineContextRef GetContext() override { return {}; }
    ZvFaceRef<IZvKeyboard> GetKeyboard() override { return {}; }
    ZvFaceRef<IZvKeyboard> GetKeyboard2() override { return {}; }
    ZvFaceRef<IZvUserDatabase> GetUserDatabase() override { return {}; }
    ZvFaceRef<IZvLang> GetLanguages() override { return {}; }
    ZvFaceRef<IZvResource> GetResource() override { return ZvFaceRef<IZvResource>(); }
    ZvFaceRef<IZvProps> GetProps() override { return ZvFaceRef<IZvProps>(); }
    ZvFaceRef<IZvChoiceContext> GetChoiceContext() override { return {}; }
    ZvFaceRef<IZvEditorContext> GetEditorContext() override { return {}; }
    // The same object answers as the touch context, so a sample sent there lands in Touch above.
    // The other interface getters return empty references, so code put on this road must not need
    // them.
    ZvFaceRef<IZvTouchContext> GetTouchContext() override { return this; }
    Str GetHelpLanguage() override { return Str(); }
    Str GetLanguageName() override { return Str(); }
    int GetLanguageCapabilities() override { return 0; }
    void SetLocaleName(const QString& /*locale*/) override {}
    void SetLocale(const QString& /*language*/, const QString& /*country*/) override {}
    QString GetDefaultLanguageName() override { return QString(); }
    QString FindLanguageForLocale(const QString& /*language*/,
                                  const QString& /*country*/) override {
        return QString();
    }
    void NotifyKeyboardChanged() override {}
    void SetVisible(bool /*visible*/) override {}
    void NotifyKeyboardEvent(intptr_t /*value*/) override {}

    // Starts at 0 for each call of TouchRoad, because every call builds a new context and with it
    // a new engine.
    int64_t touches = 0;
};

// The application context: only the engine matters on this road.
class BenchContext : public IZvPanelContext, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    RefPtr<ZvConfig> GetConfig() override { return {}; }
    ZvFaceRef<IZvEngine> GetEngine() override { return engine; }
    ZvLayoutContextRef GetLayoutContext() override { return {}; }
    // The call runs inside the caller, not after it returns: no event loop runs in this benchmark
    // to deliver it later, and its time counts towards the sample that posted it.
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override { call->Invoke(); }
    ZVRect GetKeyboardScreenRect(int /*area*/) override { return ZVRect(); }
    void ResetKeyboardUi() override {}

    RefPtr<CountingEngine> engine{new CountingEngine()};
};

// A host as the graphics widget adapter is: the mixin's moves become the control's touches.
class BenchHost : public ZvTouchEventHandlerMixin, public IZvWidget, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void OnPress(const ZvTouchPoint& point) override { Forward(zorvo::kTouchDown, point); }
    void OnDoubleClick(const ZvTouchPoint& /*point*/) override {}
    void OnMove(const ZvTouchPoint& /*previous*/, const ZvTouchPoint& point) override {
        Forward(zorvo::kTouchMove, point);
    }
    void OnRelease(const ZvTouchPoint& point) override { Forward(zorvo::kTouchUp, point); }
    bool IsMouseGrabber() const override { return true; }
    void OnTouchModeChanged() override {}

    // TouchRoad does not call this itself; the link has to come from the control that is built on
    // this host.
    void SetContext(IZvWidgetContext* value) override { context = value; }
    void Close() override {}
    void SetGeometry(const ZVRect& /*rect*/) override {}
    void Resize(int /*width*/, int /*height*/) override {}
    void SetSizeFlexible(bool /*flexible*/) override {}
    void SetFocusMode(int /*mode*/) override {}
    QSize GetSize() override { return QSize(480, 240); }
    ZVRect GetGeometry() override { return {0, 0, 480, 240}; }
    ZVRect GetScreenRect() override { return {0, 0, 480, 240}; }
    ZVRect GetScreenGeometry() override { return {0, 0, 480, 240}; }
    void SetPos(int /*x*/, int /*y*/) override {}
    bool IsMouseGrabber() override { return true; }
    bool IsVisible() override { return true; }
    void SetVisible(bool /*visible*/) override {}
    void Update() override {}
    void InvalidateRect(const ZVRect& /*rect*/) override {}
    void Invalidate() override {}
    void UpdateRect(const ZVRect& /*rect*/) override {}
    void NotifyReady(int /*value*/) override {}
    void SetHostFlag(int /*flag*/) override {}
    void NotifyPrimaryTouch(bool /*down*/) override {}
    RefPtr<ZvDrawContext> BeginPaint() override { return {}; }
    void EndPaint() override {}

private:
    void Forward(int type, const ZvTouchPoint& point) {
        // Without a context a touch is dropped silently, so moves sent before the control is
        // linked would time little more than the mixin.
        if (context) {
            context->OnTouch(type, point);
        }
    }
    IZvWidgetContext* context = nullptr;
};

class CountingObserver : public IZvWidgetObserver {
public:
    void OnTouch(const RefPtr<ZvControl>& /*control*/, int /*type*/,
                 const ZvTouchInfo& info) override {
        sum += info.x + info.y;
    }
    int64_t sum = 0;
};

void TouchRoad(benchmark::State& state) {
    RefPtr<BenchContext> context(new BenchContext());
    RefPtr<BenchHost> host(new BenchHost());
    RefPtr<ZvControl> control(new ZvControl(context, host, 0));
    CountingObserver first;
    CountingObserver second;
    // The observers go in as raw pointers to locals declared after the control, so they are
    // destroyed before it. ClearObservers has to run before the function ends, or the control
    // would be left with dangling pointers.
    control->AddObserver(&first);
    control->AddObserver(&second);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setPos(QPointF(10, 10));
    // One press outside the timed loop puts the touch down, so that the moves belong to a stroke
    // in progress. No release follows, and the loop times moves alone.
    host->HandleEvent(&press);

    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    // Qt's convention for a move: no button changed, so button is NoButton, while buttons still
    // holds the left one.
    move.setButton(Qt::NoButton);
    move.setButtons(Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // The mask keeps step within 0 to 255, so x runs from 10 to 265 and y from 10 to 137 (10 +
        // 255 / 2 in whole numbers), inside the host's 480 x 240. After 255 the point jumps back
        // to (10, 10), so each move differs from the one before in x.
        step = (step + 1) & 255;
        // Taken before setPos overwrites it, since one event object is reused for every sample; in
        // the other order the last and the new position would be equal.
        move.setLastPos(move.pos());
        move.setPos(QPointF(10 + step, 10 + step / 2));
        benchmark::DoNotOptimize(host->HandleEvent(&move));
    }
    state.SetItemsProcessed(state.iterations());
    // A raw total to compare with the iterations: a road that stops short of the engine would look
    // fast, and shows here as a count near 0.
    state.counters["engine_touches"] = double(context->engine->touches);
    control->ClearObservers();
    benchmark::DoNotOptimize(first.sum + second.sum);
}
BENCHMARK(TouchRoad);

}  // namespace
