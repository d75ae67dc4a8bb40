#include "support/ui/FakePanelContext.h"

#include <QGraphicsItem>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTimer>
#include <memory>

#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/files/PathResolver.h"
#include "ui/panel/Control.h"
#include "ui/props/PropInterfaces.h"

namespace zorvo::test {

namespace {

// What the fake's font loader asks: the fake's configuration, no data folder fonts, the
// application's font, and the layout context's resolution.
class FakeFontContext : public IZvFontContext {
public:
    explicit FakeFontContext(FakePanelContext* owner) : owner(owner) {}
    RefPtr<ZvConfig> GetConfig() override { return owner->GetConfig(); }
    RefPtr<ZvPathResolver> GetPathResolver() override { return {}; }
    QFont GetFont() override { return QGuiApplication::font(); }
    int PixelsToPoints(int pixels) override {
        const ZvLayoutContextRef layout = owner->GetLayoutContext();
        const int dpi = layout ? layout->GetDpi(true) : 0;
        return dpi < 1 ? 0 : pixels * 72 / dpi;
    }

private:
    FakePanelContext* owner;
};

// The loader owning its context, which goes after it.
struct FakeFontContextHolder {
    std::unique_ptr<FakeFontContext> fontContext;
};
class FakeFontLoader : private FakeFontContextHolder, public ZvFontLoader {
public:
    explicit FakeFontLoader(FakePanelContext* owner)
        : FakeFontContextHolder{std::make_unique<FakeFontContext>(owner)},
          ZvFontLoader(fontContext.get()) {}
};

}  // namespace

void RecordingTouchEngine::Touch(int window, int type, const ZvTouchInfo& sample) {
    touches.push_back({window, type, sample});
}

ZvEngineContextRef RecordingTouchEngine::GetContext() {
    return {};
}
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard() {
    return {};
}
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard2() {
    return {};
}
ZvFaceRef<IZvUserDatabase> RecordingTouchEngine::GetUserDatabase() {
    return {};
}
ZvFaceRef<IZvLang> RecordingTouchEngine::GetLanguages() {
    return {};
}
ZvFaceRef<IZvResource> RecordingTouchEngine::GetResource() {
    return {};
}
ZvFaceRef<IZvProps> RecordingTouchEngine::GetProps() {
    return {};
}
ZvFaceRef<IZvChoiceContext> RecordingTouchEngine::GetChoiceContext() {
    return {};
}
ZvFaceRef<IZvEditorContext> RecordingTouchEngine::GetEditorContext() {
    return {};
}
Str RecordingTouchEngine::GetHelpLanguage() {
    return Str();
}
Str RecordingTouchEngine::GetLanguageName() {
    return Str();
}

FakePanelContext::FakePanelContext()
    : temp(new TempDir()),
      config(new ZvConfig(QString::fromStdString(temp->File("config.txt")))),
      engine(new RecordingTouchEngine()) {
    config->ApplyDefaults();
    SetScreen({0, 0, kScreenWidth, kScreenHeight});
}

FakePanelContext::~FakePanelContext() = default;

RefPtr<ZvControl> FakePanelContext::GetKeyboardControl(bool /*create*/) {
    return RefPtr<ZvControl>(keyboardControl);
}

RefPtr<ZvConfig> FakePanelContext::GetConfig() {
    return config;
}

void FakePanelContext::PostDeferred(const RefPtr<DispatchArg0<void>>& call) {
    ++pendingDeferred;
    QTimer::singleShot(0, &deferredReceiver, [this, call] {
        --pendingDeferred;
        call->Invoke();
    });
}

ZVRect FakePanelContext::GetKeyboardScreenRect(int area) {
    lastKeyboardArea = area;
    return keyboardScreenRect;
}

void FakePanelContext::SetScreen(const ZVRect& rect, int dpi) {
    ZvScreenSpec screen;
    screen.rect = rect;
    screen.dpiX = dpi;
    screen.dpiY = dpi;
    layout = new ZvLayoutContextDesktop(screen);
}

RefPtr<ZvBitmap> FakePanelContext::GetBitmap(const QString& name, const QSize& size,
                                             int scaleMode, int /*flags*/,
                                             const QString& /*extension*/) {
    bitmapAsks.emplace_back(name, size);
    QImage image(QString::fromStdString(temp->File(name.toStdString() + ".png")));
    if (image.isNull()) {
        return {};
    }
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        image = image.scaled(size, aspect, Qt::SmoothTransformation);
    }
    return new ZvBitmap(image);
}

ZvFaceRef<IZvFontLoader> FakePanelContext::GetFontLoader() {
    if (!fontLoader) {
        fontLoader = new FakeFontLoader(this);
    }
    return fontLoader;
}

RefPtr<ZvImageCache> FakePanelContext::GetImageCache() {
    if (!imageCache && config->GetBool(QStringLiteral("cache.loaded.images.enabled"), false)) {
        imageCache =
            new ZvImageCache(config->GetInt(QStringLiteral("cache.loaded.images.bytes"), 0));
    }
    return imageCache;
}

QImage FakePanelContext::LoadImage(const QString& name, const QSize& size, int scaleMode,
                                   const QString& extension) {
    imageLoads.push_back(name);
    const QString file = name + "." + (extension.isEmpty() ? QStringLiteral("png") : extension);
    QImage image(QString::fromStdString(temp->File(file.toStdString())));
    if (!image.isNull() && size.width() > 0 && size.height() > 0 && size != image.size()) {
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        image = image.scaled(size, aspect, Qt::FastTransformation);
    }
    return image;
}

QRectF FakePanelContext::MapRectToPanelItem(QGraphicsItem* item, const QRectF& rect) {
    return panelItem ? panelItem->mapRectFromItem(item, rect) : item->mapRectToScene(rect);
}

ZvBubbleRef FakePanelContext::ShowKeyBubbleAt(const ZVRect& rect) {
    if (refuseBubbles) {
        return {};
    }
    bubbles.push_back(new RecordingBubble(rect));
    return bubbles.back().Get();
}

}  // namespace zorvo::test
