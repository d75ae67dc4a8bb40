// One fill of the word choice bar as a search result meets it: SetItems of 20
// candidates (two lists in turn, so that every fill rewrites the texts), the
// layout run and one frame rendered through a 480 px graphics view, with batch
// adding off (all 20 at once) and on (two screens of 5, the rest waiting for
// the batch timer).

#include <benchmark/benchmark.h>

#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>

#include "BenchApplication.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/PanelContext.h"

namespace {

constexpr int kWidth = 480;
constexpr int kCandidates = 20;

// The bar's context: the built-in configuration and nothing else.
class BenchContext : public IZvPanelContext, public RefCounted {
public:
    explicit BenchContext(const QString& folder)
        : config(new ZvConfig(folder + "/ZorvoConfig.ini")) {
        config->ApplyDefaults();
    }
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    RefPtr<ZvConfig> GetConfig() override { return config; }
    ZvFaceRef<IZvEngine> GetEngine() override { return {}; }
    ZvLayoutContextRef GetLayoutContext() override { return {}; }
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override { call->Invoke(); }
    ZVRect GetKeyboardScreenRect(int /*area*/) override { return {}; }
    void ResetKeyboardUi() override {}

    RefPtr<ZvConfig> config;
};

ZvCandidateItems MakeList(const char* stem) {
    ZvCandidateItems list;
    for (int i = 0; i < kCandidates; ++i) {
        const uint16_t kind = i == 0 ? 1 : 0;
        uint8_t bytes[4] = {};
        std::memcpy(bytes, &kind, sizeof kind);
        list << RefPtr<ZvCandidateItem>(
            new ZvCandidateItem(QString::fromLatin1(stem) + QString::number(i * 7), bytes));
    }
    return list;
}

void BM_ChoiceBarFill(benchmark::State& state) {
    zorvo::bench::EnsureWidgetApplication();
    QTemporaryDir folder;
    RefPtr<BenchContext> context(new BenchContext(folder.path()));
    context->config->SetValue("choice.batch.add.enable", state.range(0) != 0 ? "true" : "false");
    RegisterGestureRecognizers(*context->config);
    ZvChoiceItemStyles::Instance().Reset();
    QGraphicsScene scene;
    auto* bar = new ZvChoiceWidget(ZvPanelContextRef(context.Get()), Qt::Horizontal);
    scene.addItem(bar);
    bar->ApplyItemDims(QSizeF(kWidth, 320));
    bar->resize(kWidth, 48);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setSceneRect(0, 0, kWidth, 48);
    view.resize(kWidth, 48);
    QImage frame(kWidth, 48, QImage::Format_ARGB32_Premultiplied);
    const ZvCandidateItems lists[] = {MakeList("word"), MakeList("other")};
    int turn = 0;
    for (auto _ : state) {
        bar->SetItems(lists[turn]);
        turn = 1 - turn;
        bar->GetContentWidget()->layout()->activate();
        bar->AdjustContentSize();
        QPainter painter(&frame);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["items filled"] = bar->GetAddedCount();
    delete bar;
}

}  // namespace

BENCHMARK(BM_ChoiceBarFill)->ArgName("batch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
