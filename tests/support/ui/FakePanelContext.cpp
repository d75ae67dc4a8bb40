/*
 * Stands in for the application around the panel's parts and writes down what they ask of it.
 * Configuration and images come from a temporary folder, the layout context from SetScreen or the
 * test, and touches end in a list in the recording engine. Bubble calls go to one text log in call
 * order, while the key bubbles themselves are kept by name, so a test can check both the sequence
 * and the final state. Deferred calls wait for the event loop, so a test must turn it before it
 * looks at their effect.
 */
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

void RecordingTouchEngine::Touch(int window, int type, const ZvTouchInfo& sample) {
    touches.push_back({window, type, sample});
}

ZvEngineContextRef RecordingTouchEngine::GetContext() {
    return {};
}
// Both keyboard getters hand out the same keyboard, the one the test has set.
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard() {
    return keyboard;
}
ZvFaceRef<IZvKeyboard> RecordingTouchEngine::GetKeyboard2() {
    return keyboard;
}

// Kept under the key's own index, so adding a second key with the same index replaces the first.
void FakeKeyboard::AddKeyObject(const RefPtr<ZvKey>& key) {
    keyObjects[static_cast<unsigned int>(key->GetIndex())] = key;
}

RefPtr<ZvKey> FakeKeyboard::FindKeyObject(unsigned int index) {
    const auto found = keyObjects.find(index);
    return found != keyObjects.end() ? found->second : RefPtr<ZvKey>();
}

int FakeKeyboard::KeyAt(const QPoint& point) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const ZVRect& r = keys[i];
        // Left and top edges belong to the key, right and bottom do not, so neighbours never both
        // claim a point: with keys from 0 to 10 and 10 to 20, x = 10 falls in the second. Where
        // rectangles overlap, the earlier key wins.
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top &&
            point.y() < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return kNoKey;
}

ZVRect FakeKeyboard::GetKeyRect(int index) {
    // A negative index or one past the last key gives a default rectangle instead of reading
    // outside the list.
    return index >= 0 && static_cast<size_t>(index) < keys.size() ? keys[index] : ZVRect();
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
    // The order counts: the configuration gets its defaults and the layout context exists before
    // the font loader is handed this context.
    config->ApplyDefaults();
    SetScreen({0, 0, kScreenWidth, kScreenHeight});
    fontLoader = new RecordingFontLoader(this);
}

FakePanelContext::~FakePanelContext() = default;

RefPtr<ZvControl> FakePanelContext::GetKeyboardControl(bool /*create*/) {
    return RefPtr<ZvControl>(keyboardControl);
}

RefPtr<ZvConfig> FakePanelContext::GetConfig() {
    return config;
}

void FakePanelContext::PostDeferred(const RefPtr<DispatchArg0<void>>& call) {
    // Counted when posted and taken off just before the call runs, so a running call no longer
    // counts itself, and one it posts in turn counts anew. The lambda holds the call until then;
    // with deferredReceiver gone, the timer no longer runs it.
    ++pendingDeferred;
    QTimer::singleShot(0, &deferredReceiver, [this, call] {
        --pendingDeferred;
        call->Invoke();
    });
}

ZVRect FakePanelContext::GetKeyboardScreenRect(int area) {
    // The area is only noted; the answer is the same rectangle for each area.
    lastKeyboardArea = area;
    return keyboardScreenRect;
}

void FakePanelContext::SetScreen(const ZVRect& rect, int dpi) {
    ZvScreenSpec screen;
    screen.rect = rect;
    screen.dpiX = dpi;
    screen.dpiY = dpi;
    // A new layout context replaces the old one, so whoever kept the earlier reference still sees
    // the earlier screen.
    layout = new ZvLayoutContextDesktop(screen);
}

RefPtr<ZvBitmap> FakePanelContext::GetBitmap(const QString& name, const QSize& size,
                                             int scaleMode, int /*flags*/,
                                             const QString& /*extension*/) {
    // Noted before the file is tried, so asks for missing images are listed too.
    bitmapAsks.emplace_back(name, size);
    QImage image(QString::fromStdString(temp->File(name.toStdString() + ".png")));
    if (image.isNull()) {
        return {};
    }
    // Without a positive width and height the image keeps its own size. A 200 x 100 image asked
    // for at 50 x 50 becomes 50 x 25 in mode 1, 100 x 50 in mode 2 and 50 x 50 otherwise.
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        image = image.scaled(size, aspect, Qt::SmoothTransformation);
    }
    return new ZvBitmap(image);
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
    // Noted before loading, so a name whose file is missing is listed as well.
    imageLoads.push_back(name);
    const QString file = name + "." + (extension.isEmpty() ? QStringLiteral("png") : extension);
    QImage image(QString::fromStdString(temp->File(file.toStdString())));
    if (!image.isNull() && size.width() > 0 && size.height() > 0 && size != image.size()) {
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        // Fast scaling picks existing pixels instead of blending them, so the result holds only
        // colours of the source image.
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
    // The list keeps its own reference, so a test can still inspect a bubble that the caller has
    // let go.
    bubbles.push_back(new RecordingBubble(rect));
    return bubbles.back().Get();
}

ZvFaceRef<IZvFontLoader> FakePanelContext::GetFontLoader() {
    return fontLoader.Get();
}

RefPtr<ZvPathResolver> FakePanelContext::GetPathResolver() {
    return {};
}

QFont FakePanelContext::GetFont() {
    return QGuiApplication::font();
}

int FakePanelContext::PixelsToPoints(int pixels) {
    const int dpi = layout ? layout->GetDpi(true) : 0;
    // A point is 1/72 inch and the division cuts off the fraction: at 100 dpi, 25 pixels give 18
    // points and 10 give 7. Without a layout context or a usable resolution the answer is 0.
    return dpi < 1 ? 0 : pixels * 72 / dpi;
}

namespace {

std::string KeyBubbleName(int key, int touchId) {
    return "Key:" + std::to_string(key) + ":" + std::to_string(touchId);
}

}  // namespace

ZvBubbleRef FakePanelContext::ShowKeyBubble(const ZVRect& rect, int key, int touchId) {
    const std::string name = KeyBubbleName(key, touchId);
    // Logged before the refusal, so a refused show still appears in the log.
    bubbleCalls.push_back("show " + name);
    if (refuseBubbles) {
        return {};
    }
    // The lookup adds an empty entry for a new name, which is filled at once. Refusing has to come
    // before it, because the hide loops use each entry without a null check. A repeated show gives
    // back the same bubble with its rectangle updated.
    RefPtr<RecordingBubble>& bubble = keyBubbles[name];
    if (!bubble) {
        bubble = new RecordingBubble(rect);
    }
    bubble->rect = rect;
    return bubble.Get();
}

ZvBubbleRef FakePanelContext::FindKeyBubble(int key, int touchId) {
    // Lookups are not logged, and a hidden bubble is still found, since hiding leaves it in the
    // map.
    return KeyBubble(key, touchId);
}

RecordingBubble* FakePanelContext::KeyBubble(int key, int touchId) {
    const auto found = keyBubbles.find(KeyBubbleName(key, touchId));
    return found != keyBubbles.end() ? found->second.Get() : nullptr;
}

void FakePanelContext::HideKeyBubbles() {
    bubbleCalls.push_back("hide all");
    for (auto& entry : keyBubbles) {
        entry.second->Hide();
    }
}

void FakePanelContext::HideKeyBubblesOf(int touchId) {
    bubbleCalls.push_back("hide of " + std::to_string(touchId));
    const std::string suffix = ":" + std::to_string(touchId);
    for (auto& entry : keyBubbles) {
        const std::string& name = entry.first;
        // The length check keeps the start position from wrapping below zero. The suffix includes
        // the colon, so finger 1 matches "Key:5:1" but not "Key:5:11".
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            entry.second->Hide();
        }
    }
}

void FakePanelContext::ShowTextBubble(const QString& name, const QString& text,
                                      const QPoint& anchor, int placement) {
    // No bubble object is made for text; the log line is all that remains, such as "text hint
    // Hello at 10,20 placement 1".
    bubbleCalls.push_back("text " + name.toStdString() + " " + text.toStdString() + " at " +
                          std::to_string(anchor.x()) + "," + std::to_string(anchor.y()) +
                          " placement " + std::to_string(placement));
}

void FakePanelContext::HideTextBubble(const QString& name) {
    bubbleCalls.push_back("hide text " + name.toStdString());
}

}  // namespace zorvo::test
