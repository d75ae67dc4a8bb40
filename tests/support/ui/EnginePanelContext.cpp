/*
 * Serves a keyboard control from a bridged test's configuration, fonts and data folder, and runs
 * its key bubbles through a real bubble manager. Images are read from disk at each call, with no
 * cache between. A key bubble is known by a name made of key and finger: showing, finding and
 * hiding all go through that name, and the list of names made lets one finger's bubbles be hidden
 * together. ClearKeyBubbles drops manager and names, and the next show starts afresh.
 */
#include "support/ui/EnginePanelContext.h"

#include <algorithm>

#include <QDir>
#include <QImage>

#include "ui/bubbles/KeyTapBubbleWidget.h"
#include "ui/config/Config.h"

namespace zorvo::test {

EnginePanelContext::EnginePanelContext(const RefPtr<TestBridgeContext>& bridge,
                                       const ZvFaceRef<IZvEngine>& engine, const QString& family)
    : bridge(bridge), engine(engine) {
    // Swaps only the family, the part before the first semicolon, and keeps all that follows:
    // "Arial;12" with the family "DejaVu Sans" becomes "DejaVu Sans;12". This writes to the
    // bridge's own configuration, so its other users see the change too.
    if (!family.isEmpty()) {
        for (const char* key : {"font.keytext.small", "font.keytext.med", "font.keytext.large"}) {
            const QString size = bridge->GetConfig()->GetValue(key).section(';', 1);
            bridge->GetConfig()->SetValue(key, family + ";" + size);
        }
    }
}

RefPtr<ZvConfig> EnginePanelContext::GetConfig() {
    return bridge->GetConfig();
}

ZvFaceRef<IZvFontLoader> EnginePanelContext::GetFontLoader() {
    return bridge->GetFontLoader();
}

RefPtr<ZvBitmap> EnginePanelContext::GetBitmap(const QString& name, const QSize& size,
                                               int scaleMode, int /*flags*/,
                                               const QString& extension) {
    const QImage image = LoadImage(name, size, scaleMode, extension);
    return image.isNull() ? RefPtr<ZvBitmap>() : RefPtr<ZvBitmap>(new ZvBitmap(image));
}

QImage EnginePanelContext::LoadImage(const QString& name, const QSize& size, int scaleMode,
                                     const QString& extension) {
    const RefPtr<ZvConfig> config = bridge->GetConfig();
    const QString folder = QDir(QString::fromStdString(bridge->DataFolder()))
                               .filePath(config->GetString("folder.name.image", "images"));
    const QString ext =
        extension.isEmpty() ? config->GetString("images.fileext", "png") : extension;
    QImage image(QDir(folder).filePath(name + "." + ext));
    if (image.isNull()) {
        return image;
    }
    // Noted only after the file has loaded, so a missing image leaves no entry.
    loaded.append(name);
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        // A 100 x 50 image asked for at 40 x 40 becomes 40 x 20 in mode 1, 80 x 40 in mode 2 and
        // 40 x 40 otherwise.
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        image = image.scaled(size, aspect, Qt::SmoothTransformation);
    }
    return image;
}

namespace {

// The finger comes last, as in "Key:5:2", because HideKeyBubblesOf matches the end of the name.
QString KeyBubbleName(int key, int touchId) {
    return QStringLiteral("Key:%1:%2").arg(key).arg(touchId);
}

}  // namespace

ZvBubbleRef EnginePanelContext::ShowKeyBubble(const ZVRect& rect, int key, int touchId) {
    const RefPtr<ZvConfig> config = GetConfig();
    if (!keyBubbleManager) {
        keyBubbleManager = new ZvBubbleManager(0);
        // The limit is read once, when the manager is made; a later change of the setting counts
        // only after ClearKeyBubbles.
        keyBubbleManager->SetMaxShown(config->GetInt("bubble.key.max.count", 0));
    }
    const QString name = KeyBubbleName(key, touchId);
    if (ZvBubbleRef found = keyBubbleManager->FindBubble(name)) {
        return found;
    }
    // Snapped to whole tens, centred.
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // Half of what the snapping cuts off goes to the left: a key 47 wide gives a bubble 40 wide,
    // starting 3 further right. A side under 10 snaps to 0.
    const int left = rect.left + (w % 10) / 2;
    const int top = rect.top + (h % 10) / 2;
    const QSize size((w / 10) * 10, (h / 10) * 10);
    // A finished bubble from the pool, else a new one.
    RefPtr<ZvKeyTapBubbleWidget> bubble;
    if (const ZvBubbleRef pooled = keyBubbleManager->AcquireBubble()) {
        bubble = qobject_cast<ZvKeyTapBubbleWidget*>(pooled->GetQObject());
    }
    if (!bubble) {
        bubble = new ZvKeyTapBubbleWidget(this, keyboardItem);
    }
    // A pooled bubble may still carry an earlier key's name. It gets the new one only once the
    // glow has loaded, so a failed bubble bears no key's name.
    bubble->SetName(QString());
    if (!bubble->SetGlowImage(config->GetString("image.glow", "glow"), size, QColor())) {
        bubble->RemoveFromScene();
        return {};
    }
    bubble->setZValue(1);
    bubble->setGeometry(QRectF(QPointF(left, top), QSizeF(size)));
    bubble->SetName(name);
    const ZvBubbleRef face(bubble.Get());
    keyBubbleManager->AddBubble(face);
    // Each name is listed once, however often its key is shown. Names stay after their bubbles are
    // gone, so the hide looks each one up again.
    if (std::find(keyBubbleNames.begin(), keyBubbleNames.end(), name) == keyBubbleNames.end()) {
        keyBubbleNames.push_back(name);
    }
    bubble->Show();
    return face;
}

ZvBubbleRef EnginePanelContext::FindKeyBubble(int key, int touchId) {
    return keyBubbleManager ? keyBubbleManager->FindBubble(KeyBubbleName(key, touchId))
                            : ZvBubbleRef();
}

void EnginePanelContext::HideKeyBubbles() {
    if (keyBubbleManager) {
        keyBubbleManager->HideAll();
    }
}

void EnginePanelContext::HideKeyBubblesOf(int touchId) {
    if (!keyBubbleManager) {
        return;
    }
    // The colon keeps fingers apart: ":1" ends "Key:5:1" but not "Key:5:11".
    const QString suffix = QStringLiteral(":%1").arg(touchId);
    for (const QString& name : keyBubbleNames) {
        if (name.endsWith(suffix)) {
            if (const ZvBubbleRef bubble = keyBubbleManager->FindBubble(name)) {
                bubble->Hide();
            }
        }
    }
}

void EnginePanelContext::ClearKeyBubbles() {
    if (keyBubbleManager) {
        keyBubbleManager->Clear();
        keyBubbleManager.Release();
    }
    keyBubbleNames.clear();
}

}  // namespace zorvo::test
