// The keyboard control's paint over the real engine on the generated data, through the UI's
// bridge: a full paint of the keyboard window (the engine draws its background image and every
// label into the control), and a key press: a finger down on "g" through the control to the
// engine, and the repaint of the keyboard that follows it. Offscreen; times in milliseconds.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "../BenchApplication.h"
#include "../BenchData.h"
#include "runtime/EngineServices.h"
#include "statemachine/EngineInterface.h"
#include "support/ui/EnginePanelContext.h"
#include "support/ui/RecordingWidgetHost.h"
#include "support/ui/TestBridgeContext.h"
#include "support/ui/TestEngineContext.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/keyboard/KeyboardControl.h"

namespace {

using zorvo::test::EnginePanelContext;
using zorvo::test::RecordingWidgetHost;
using zorvo::test::TestBridgeContext;
using zorvo::test::TestEngineContext;

using zorvo::bench::DataDir;

// A host that notes repaint requests; the benchmark paints.
class NotingHost : public RecordingWidgetHost {
public:
    void Update() override { ++requests; }
    void Invalidate() override { ++requests; }
    void InvalidateRect(const ZVRect& /*rect*/) override { ++requests; }
    void UpdateRect(const ZVRect& /*rect*/) override { ++requests; }
    int requests = 0;
};

// The engine started and shown, the control on a noting host, an image of the keyboard's size.
class Keyboard {
public:
    explicit Keyboard(const std::string& data) {
        // The fonts and images need a GUI application; a widget one, as the panel bench needs.
        zorvo::bench::EnsureWidgetApplication();
        bridge = new TestBridgeContext(data, user.path().toStdString());
        bridge->Install();
        bridge->GetConfig()->SetFileWaitInterval(0);
        context = new TestEngineContext(bridge->GetConfig());
        engine = new ZvEngine();
        started = engine->Start(context.Get()) == IZvEngine::kStarted;
        engine->Show();
        panel = new EnginePanelContext(bridge, engine.Get());
        host = new NotingHost();
        host->visible = true;
        control = new ZvKeyboardControl(panel.Get(), host.Get());
        control->Initialize();
        bridge->keyboardControl = control.Get();
        image = QImage(host->size, QImage::Format_ARGB32_Premultiplied);
    }
    ~Keyboard() {
        bridge->keyboardControl.Release();
        control->Close(true);
        control.Release();
        panel->ClearKeyBubbles();
        panel.Release();
        engine->Stop();
        bridge->TearDown();
    }
    void Paint() {
        QPainter painter(&image);
        host->Paint(&painter);
    }
    QPoint CentreOf(wchar_t character) {
        const ZVRect r = engine->GetKeyRect(FindKeyForCharacter(character));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    QTemporaryDir user;
    RefPtr<TestBridgeContext> bridge;
    RefPtr<TestEngineContext> context;
    RefPtr<ZvEngine> engine;
    RefPtr<EnginePanelContext> panel;
    RefPtr<NotingHost> host;
    RefPtr<ZvKeyboardControl> control;
    QImage image;
    bool started = false;
};

// The keyboard on the generated data folder, or null with the run skipped and the reason told.
std::unique_ptr<Keyboard> StartKeyboard(benchmark::State& state) {
    const std::string data = DataDir();
    if (data.empty() || !QDir(QString::fromStdString(data)).exists("languages.lst")) {
        state.SkipWithError("no generated data folder (ZORVO_DATA_DIR)");
        return nullptr;
    }
    auto keyboard = std::make_unique<Keyboard>(data);
    if (!keyboard->started) {
        state.SkipWithError("the engine did not start");
        return nullptr;
    }
    return keyboard;
}

void BM_KeyboardFullPaint(benchmark::State& state) {
    const std::unique_ptr<Keyboard> started = StartKeyboard(state);
    if (!started) {
        return;
    }
    Keyboard& keyboard = *started;
    for (auto _ : state) {
        keyboard.Paint();
        benchmark::ClobberMemory();
    }
    state.counters["width"] = keyboard.image.width();
    state.counters["height"] = keyboard.image.height();
}
BENCHMARK(BM_KeyboardFullPaint)->Unit(benchmark::kMillisecond);

void BM_KeyPressRepaint(benchmark::State& state) {
    const std::unique_ptr<Keyboard> started = StartKeyboard(state);
    if (!started) {
        return;
    }
    Keyboard& keyboard = *started;
    const QPoint g = keyboard.CentreOf(L'g');
    int asked = 0;
    for (auto _ : state) {
        const int before = keyboard.host->requests;
        keyboard.host->Touch(zorvo::kTouchDown, g.x(), g.y());
        keyboard.Paint();
        asked += keyboard.host->requests - before;
        state.PauseTiming();
        keyboard.host->Touch(zorvo::kTouchUp, g.x(), g.y());
        QCoreApplication::processEvents();
        keyboard.Paint();
        state.ResumeTiming();
    }
    state.counters["requests_per_down"] =
        benchmark::Counter(asked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyPressRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
