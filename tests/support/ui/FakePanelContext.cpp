#include "support/ui/FakePanelContext.h"

#include <QGraphicsItem>
#include <QImage>
#include <QString>
#include <QTimer>

#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/panel/Control.h"
#include "ui/props/PropInterfaces.h"

namespace zorvo::test {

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

RefPtr<ZvBitmap> FakePanelContext::GetBitmapUnscaled(const QString& name) {
    bitmapAsks.emplace_back(name, QSize());
    const QImage image(QString::fromStdString(temp->File(name.toStdString() + ".png")));
    return image.isNull() ? RefPtr<ZvBitmap>() : RefPtr<ZvBitmap>(new ZvBitmap(image));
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
