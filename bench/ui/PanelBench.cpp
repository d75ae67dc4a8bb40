// The keyboard panel's frame over the real engine on the generated data, through the UI's
// bridge: one full repaint of the standing panel (frame, wings with their buttons, the top panel
// with a filled choice bar, the keyboard) into an image of its size. Offscreen; milliseconds.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../BenchApplication.h"
#include "../BenchData.h"
#include "runtime/EngineServices.h"
#include "statemachine/EngineInterface.h"
#include "support/ui/EnginePanelContext.h"
#include "support/ui/TestBridgeContext.h"
#include "support/ui/TestEngineContext.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/engine/Engine.h"
#include "ui/engine/Ime.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"

namespace {

using zorvo::test::EnginePanelContext;
using zorvo::test::TestBridgeContext;
using zorvo::test::TestEngineContext;

using zorvo::bench::DataDir;

// The kind goes into the first two bytes in the machine's own byte order and the other two stay
// zero, so kind 1 gives 1, 0, 0, 0 on a little-endian machine.
RefPtr<ZvCandidateItem> Candidate(const char* text, uint16_t kind) {
    uint8_t bytes[4] = {};
    std::memcpy(bytes, &kind, sizeof kind);
    return new ZvCandidateItem(QString::fromUtf8(text), bytes);
}

void BM_PanelFrame(benchmark::State& state) {
    const std::string data = DataDir();
    if (data.empty() || !QDir(QString::fromStdString(data)).exists("languages.lst")) {
        state.SkipWithError("no generated data folder (ZORVO_DATA_DIR)");
        return;
    }
    // The scene, the widgets and their fonts need an application object, so this comes before any
    // of them is built.
    zorvo::bench::EnsureWidgetApplication();
    QTemporaryDir user;
    RefPtr<TestBridgeContext> bridge(new TestBridgeContext(data, user.path().toStdString()));
    bridge->Install();
    bridge->GetConfig()->SetFileWaitInterval(0);
    RefPtr<TestEngineContext> engineContext(new TestEngineContext(bridge->GetConfig()));
    RefPtr<ZvEngine> engine(new ZvEngine());
    // The bridge is already installed at this point, so a failed start has to tear it down before
    // returning.
    if (engine->Start(engineContext.Get()) != IZvEngine::kStarted) {
        state.SkipWithError("the engine did not start");
        bridge->TearDown();
        return;
    }
    engine->Show();
    engine->SetOrientation(ZVOS::kPortrait);
    {
        // The inner scope makes the scene and the panel context go before the engine stops and the
        // bridge is torn down.
        RefPtr<EnginePanelContext> context(new EnginePanelContext(bridge, engine.Get()));
        QGraphicsScene scene;
        auto* panel = new KeyboardPanelWidget(context.Get());
        // The scene owns the panel from here on, until the delete at the end of the scope takes it
        // out again.
        scene.addItem(panel);
        panel->Setup();
        bridge->keyboardControl = panel->GetKeyboardControl();
        const QSize keyboard = GetKeyboardLayoutSize();
        panel->GetKeyboardAdapter()->Resize(keyboard.width(), keyboard.height());
        panel->SetFrameVisible(true, false);
        panel->SetWingsVisible(true, false);
        panel->InvalidateLayout(true, true);
        ZvCandidateItems list;
        list << Candidate("hello", 1) << Candidate("help", 0) << Candidate("hell", 0);
        if (ZvChoiceWidget* choice = panel->GetChoiceWidget()) {
            choice->SetItems(list);
        }
        panel->ShowChoiceBar(true, true);
        // Handles the events posted by the calls above before the size is read. The wings and the
        // choice bar are switched on by then, so the preferred size is asked of the panel as it
        // will be painted.
        QCoreApplication::processEvents();
        const QSizeF size = panel->effectiveSizeHint(Qt::PreferredSize);
        panel->setGeometry(QRectF(QPointF(0, 0), size));
        // Items cached in device coordinates would only blit their last picture: every item
        // paints in full.
        for (QGraphicsItem* item : scene.items()) {
            item->setCacheMode(QGraphicsItem::NoCache);
        }
        // A fractional size is rounded for the image, and render fits the unrounded source
        // rectangle into it.
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            // The painter is made inside the loop, so its setup and its end are part of the
            // measured frame.
            QPainter painter(&image);
            scene.render(&painter, QRectF(image.rect()), QRectF(QPointF(0, 0), size));
            benchmark::ClobberMemory();
        }
        state.counters["width"] = image.width();
        state.counters["height"] = image.height();
        // The bridge's reference to the control is dropped before the panel destroys the control,
        // and the panel is deleted while its scene and context still exist.
        bridge->keyboardControl.Release();
        context->ClearKeyBubbles();
        panel->DestroyKeyboardControl();
        delete panel;
        QCoreApplication::processEvents();
    }
    engine->Stop();
    bridge->TearDown();
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
