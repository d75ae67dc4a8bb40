// zorvo-lab bubbles: a key bubble and a text bubble as the application context makes them, over
// the data folder's configuration, glow image and DejaVu Sans: the glow of an 80 x 120 key tinted
// #55E0FF at alpha 192 from a key bubble manager (limit 5, pool 10), and a tip wrapped to 90 % of
// a 480 x 240 keyboard from a text bubble manager without a pool. Each is drawn at level 1 on
// #202020 into a PNG; then both are hidden and the managers' keeping is printed.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LabFontContext.h"
#include "LabPanelContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/bubbles/TextBubbleWidget.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/FontLoader.h"
#include "ui/util/Screen.h"

namespace zorvo {

namespace {

constexpr const char* kCommand = "bubbles";
constexpr const char* kConfigFileName = "ZorvoConfig.ini";
constexpr const char* kFontName = "DejaVuSans";
constexpr int kKeyboardWidth = 480;
constexpr int kKeyboardHeight = 240;
constexpr int kKeyMaxShown = 5;
const QSize kKeySize(80, 120);
const QColor kTraceColor(0x55, 0xE0, 0xFF, 192);
const QColor kGround(0x20, 0x20, 0x20);
constexpr const char* kTip = "Trace a word without lifting your finger";
// Only ends a run whose animations never finish.
constexpr int kGuardMs = 5000;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab %s: %s\n", kCommand, message.c_str());
    return 1;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The application context as the bubbles see it: the font loader, a 480 x 240 keyboard, the
// image cache as configured and the raster images of the data folder's image folder.
class BubblesContext : public LabPanelContext {
public:
    BubblesContext(const RefPtr<ZvConfig>& loaded, const ZvFaceRef<IZvFontLoader>& loader)
        : LabPanelContext(loaded->GetConfigFilePath()), loader(loader) {
        config = loaded;
    }

    ZvFaceRef<IZvFontLoader> GetFontLoader() override { return loader; }
    ZVRect GetKeyboardRect() override { return {0, 0, kKeyboardWidth, kKeyboardHeight}; }
    RefPtr<ZvImageCache> GetImageCache() override {
        if (!cache && config->GetBool(QStringLiteral("cache.loaded.images.enabled"), false)) {
            cache =
                new ZvImageCache(config->GetInt(QStringLiteral("cache.loaded.images.bytes"), 0));
        }
        return cache;
    }
    QImage LoadImage(const QString& name, const QSize& size, int /*scaleMode*/,
                     const QString& extension) override {
        const QString type = extension.isEmpty()
                                 ? config->GetString(QStringLiteral("images.fileext"), "png")
                                 : extension;
        const QDir folder(config->GetDataPath(QStringLiteral("folder.name.image")));
        QImage image(folder.absoluteFilePath(name + "." + type));
        if (!image.isNull() && size.width() > 0 && size.height() > 0 && size != image.size()) {
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        return image;
    }

private:
    ZvFaceRef<IZvFontLoader> loader;
    RefPtr<ZvImageCache> cache;
};

// Turns the event loop (and with it the animations and the queued completions) until done.
bool SpinUntil(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > kGuardMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A scene of the keyboard's size with a panel root that parents the bubble.
struct Sheet {
    Sheet() : root(new QGraphicsRectItem(0, 0, kKeyboardWidth, kKeyboardHeight)) {
        root->setPen(Qt::NoPen);
        scene.addItem(root);
        scene.setSceneRect(0, 0, kKeyboardWidth, kKeyboardHeight);
    }
    QGraphicsScene scene;
    QGraphicsRectItem* root;  // the scene's
};

// Shows the bubble centred on the sheet and waits until it rests at level 1.
bool ShowCentred(ZvBubbleWidget& bubble, const QSizeF& size) {
    bubble.setGeometry(QRectF(
        QPointF((kKeyboardWidth - size.width()) / 2, (kKeyboardHeight - size.height()) / 2), size));
    bubble.Show();
    return SpinUntil([&bubble] {
        return bubble.GetLevel() == 1.0 && bubble.GetToggleEffect()->GetPhase() == 2;
    });
}

int RunBubbles(const QString& data, const QString& out) {
    QTemporaryDir user;
    if (!user.isValid()) {
        return Fail("no temporary user folder");
    }
    const QString file = QDir(data).absoluteFilePath(kConfigFileName);
    RefPtr<ZvConfig> config;
    if (ZvConfig::LoadFromFile(file, config, data, user.path()) != ZvConfig::kOk) {
        return Fail("the configuration '" + Utf8(file) + "' cannot be read");
    }
    LabFontContext fonts(config, CreateDataPathResolver(*config), QApplication::font());
    RefPtr<ZvFontLoader> loader(new ZvFontLoader(&fonts));
    if (loader->LoadFont(kFontName)) {
        return Fail(std::string("the font '") + kFontName + "' does not load");
    }
    fonts.SetFont(QFont(loader->GetFontFamily(kFontName)));
    if (!QDir().mkpath(out)) {
        return Fail("cannot make the folder '" + Utf8(out) + "'");
    }
    RefPtr<BubblesContext> context(new BubblesContext(config, loader.Get()));

    Sheet keySheet;
    Sheet textSheet;
    // Made and released in the order of the application context: the managers go before the
    // panel roots that parent their bubbles.
    RefPtr<ZvBubbleManager> keys(new ZvBubbleManager(0));
    keys->SetMaxShown(kKeyMaxShown);
    RefPtr<ZvBubbleManager> texts(new ZvBubbleManager(0));
    texts->SetPoolSize(0);

    RefPtr<ZvKeyTapBubbleWidget> key(new ZvKeyTapBubbleWidget(context.Get(), keySheet.root));
    const QString glow = config->GetString(QStringLiteral("image.glow"), QStringLiteral("glow"));
    if (!key->SetGlowImage(glow, kKeySize, kTraceColor)) {
        return Fail("the glow image '" + Utf8(glow) + "' does not load from " +
                    Utf8(config->GetDataPath(QStringLiteral("folder.name.image"))));
    }
    keys->AddBubble(key.Get());
    std::printf("glow key: %s\n",
                Utf8(ZvKeyTapBubbleWidget::GlowImageKey(glow, kTraceColor)).c_str());

    RefPtr<ZvTextBubbleWidget> text(
        new ZvTextBubbleWidget(context.Get(), QString::fromUtf8(kTip), textSheet.root));
    texts->AddBubble(static_cast<IZvBubble*>(text.Get()));

    if (!ShowCentred(*key, QSizeF(kKeySize)) ||
        !ShowCentred(*text, text->effectiveSizeHint(Qt::PreferredSize))) {
        return Fail("a bubble did not come in");
    }
    std::printf("key bubble: level %g, opacity %g, %d x %d\n", key->GetLevel(), key->opacity(),
                int(key->size().width()), int(key->size().height()));
    std::printf("text bubble: level %g, opacity %g, %d x %d, text at most %d px wide\n",
                text->GetLevel(), text->opacity(), int(text->size().width()),
                int(text->size().height()), int(kKeyboardWidth * 0.9));

    const QImage keyImage =
        DrawScene(keySheet.scene, QSize(kKeyboardWidth, kKeyboardHeight), kGround);
    const QImage textImage =
        DrawScene(textSheet.scene, QSize(kKeyboardWidth, kKeyboardHeight), kGround);
    const QString keyOut = QDir(out).absoluteFilePath("key-bubble.png");
    const QString textOut = QDir(out).absoluteFilePath("text-bubble.png");
    if (!SaveSheet(kCommand, keyImage, keyOut) || !SaveSheet(kCommand, textImage, textOut)) {
        return 1;
    }

    // Both hide; the key bubble goes into its pool, the text bubble is deleted.
    ZvKeyTapBubbleWidget* keyWidget = key.Get();
    key.Release();
    text.Release();
    keys->HideAll();
    texts->HideAll();
    const bool left =
        SpinUntil([&keys, &texts] { return keys->GetCount() == 0 && texts->GetCount() == 0; });
    if (!left) {
        return Fail("a bubble did not leave its manager");
    }
    const int pooled = keys->GetPool() ? keys->GetPool()->GetSize() : 0;
    const bool pooledIsKey = keys->GetPool() && keys->GetPool()->At(0).Get() == keyWidget;
    std::printf("hidden: pool %d, text bubbles %d\n", pooled, texts->GetCount());
    std::printf("pooled: %s\n", pooledIsKey ? "the key bubble" : "another bubble");
    PrintSheetWritten(keyImage, keyOut);
    PrintSheetWritten(textImage, textOut);

    keys->Clear();
    texts->Clear();
    keys.Release();
    texts.Release();
    return 0;
}

int RunBubblesCommand(const std::vector<std::string>& args) {
    QString data;
    QString out;
    if (!ReadDataAndOut(kCommand, args, "DIR", data, out)) {
        return 2;
    }
    OffscreenApplication<QApplication> application;
    return RunBubbles(data, out);
}

}  // namespace

ZORVO_TOOL_COMMAND("bubbles", "--data DIR --out DIR",
                   "draw a key bubble (the glow tinted #55E0FF at alpha 192) and a text bubble "
                   "(a tip wrapped to 90 % of the keyboard) at level 1 into DIR/key-bubble.png and "
                   "DIR/text-bubble.png, then hide both and print what their managers kept",
                   RunBubblesCommand);

}  // namespace zorvo
