// The application context's picture requests: a request that the image cache answers, the way
// the keyboard asks for its key images on every paint.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "../BenchApplication.h"
#include "ui/context/AppContext.h"
#include "ui/engine/Engine.h"
#include "ui/graphics/Bitmap.h"

namespace {

using zorvo::bench::EnsureCoreApplication;

// A facade that answers started without running the engine.
class IdleEngine : public ZvEngine {
public:
    // Replaces Start alone: the caller is told the engine runs, and the rest of ZvEngine stays as
    // it is.
    int Start(const ZvEngineContextRef& /*context*/) override { return kStarted; }
};

// A context on a temporary data and user folder; no UI.
class BenchContext : public ZvAppContext {
public:
    explicit BenchContext(const QString& root) : root(root) { SetConfigFileWaitInterval(0); }

    ZVRect GetKeyboardScreenRect(int /*area*/) override { return {}; }
    int GetKeyboardZValue(int /*layer*/) override { return 0; }
    ZvOverlayRef CreateTraceSurface() override { return {}; }
    ZvLayoutContextRef CreateLayoutContext() override {
        return new ZvLayoutContextDesktop(ZvScreenSpec{{0, 0, 480, 800}, 160, 160});
    }
    // Must agree with the folder that the benchmark fills before Init, where it puts the
    // configuration file and images/key.png.
    QString GetAppDataSetting() override { return root + QStringLiteral("/data"); }
    QString GetUserDataSetting() override { return root + QStringLiteral("/user"); }

protected:
    ZvFaceRef<IZvEngine> NewEngine() override {
        return ZvFaceRef<IZvEngine>(static_cast<IZvEngine*>(new IdleEngine()));
    }

private:
    QString root;
};

// The context is declared after the application and the temporary folder, so at return its
// reference is released first, while both still exist.
void BM_GetBitmapHit(benchmark::State& state) {
    const std::unique_ptr<QCoreApplication> app = EnsureCoreApplication();
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("data/images"));
    QFile factory(temp.filePath(QStringLiteral("data/ZorvoConfig.ini")));
    if (!factory.open(QIODevice::WriteOnly) || factory.write("choice.max.items=50\n") < 0) {
        state.SkipWithError("no configuration");
        return;
    }
    // Closing flushes Qt's write buffer, so the line is on disk before Init runs.
    factory.close();
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // A picture that could not be written shows up as the failed first GetBitmap below.
    image.save(temp.filePath(QStringLiteral("data/images/key.png")));

    const RefPtr<BenchContext> context = new BenchContext(temp.path());
    if (context->Init(false) != 0) {
        state.SkipWithError("the context did not start");
        return;
    }
    const QString name = QStringLiteral("key");
    const QSize size(40, 40);
    // The first request loads the picture outside the timed loop, which then repeats the same
    // arguments so that the cache can answer. There is no return on failure: after SkipWithError
    // the loop runs no iterations, and Shutdown is still reached.
    if (!context->GetBitmap(name, size, 3, 0, QString())) {
        state.SkipWithError("the image did not load");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(context->GetBitmap(name, size, 3, 0, QString()));
    }
    context->Shutdown();
}
BENCHMARK(BM_GetBitmapHit);

}  // namespace
