#include "support/ui/EnginePanelContext.h"

#include <QDir>
#include <QImage>

#include "ui/config/Config.h"

namespace zorvo::test {

EnginePanelContext::EnginePanelContext(const RefPtr<TestBridgeContext>& bridge,
                                       const ZvFaceRef<IZvEngine>& engine, const QString& family)
    : bridge(bridge), engine(engine) {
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

RefPtr<IZvFontLoader, PointeeTraits<IRefCounted>> EnginePanelContext::GetFontLoader() {
    return bridge->GetFontLoader();
}

RefPtr<ZvBitmap> EnginePanelContext::GetBitmap(const QString& name, const QSize& size,
                                               int scaleMode, int /*flags*/,
                                               const QString& extension) {
    const RefPtr<ZvConfig> config = bridge->GetConfig();
    const QString folder = QDir(QString::fromStdString(bridge->DataFolder()))
                               .filePath(config->GetString("folder.name.image", "images"));
    const QString ext =
        extension.isEmpty() ? config->GetString("images.fileext", "png") : extension;
    QImage image(QDir(folder).filePath(name + "." + ext));
    if (image.isNull()) {
        return {};
    }
    loaded.append(name);
    if (size.width() > 0 && size.height() > 0 && size != image.size()) {
        const Qt::AspectRatioMode aspect = scaleMode == 1   ? Qt::KeepAspectRatio
                                           : scaleMode == 2 ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::IgnoreAspectRatio;
        image = image.scaled(size, aspect, Qt::SmoothTransformation);
    }
    return new ZvBitmap(image);
}

}  // namespace zorvo::test
