#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QTransform>

#include "ui/tracers/PathTracer.h"
#include "ui/tracers/TracePath.h"

// One generated image of an image style and its turning frame.
class ZvPathImage : public RefCounted {
public:
    explicit ZvPathImage(const QImage& source);
    ~ZvPathImage() override;

    // A shear that swings with the angle.
    void Wobble();
    // A turn about the vertical axis, like a spinning coin.
    void Spin();
    // The source until the image first turned, then the current frame.
    QImage GetFrame() const;

    QImage source;
    QImage frame;
    QTransform transform;
    int angle = 0;
    int angleStep = 4;
};

// A point that shows one of the style's images (or none).
class ZvTracePointImage : public ZvTracePoint {
public:
    ZvTracePointImage(const RefPtr<ZvTouchInfo>& touch, const RefPtr<ZvPathImage>& image);
    ~ZvTracePointImage() override;

    RefPtr<ZvPathImage> image;
};

// The path of an image style: its images, and points that pick one of them.
class ZvTracePathImage : public ZvTracePath {
public:
    ZvTracePathImage();
    ~ZvTracePathImage() override;

    RefPtr<ZvTracePoint> CreatePoint(const ZvTouchInfo& touch) override;

    void BuildImages(const QColor& color, int count, int shape, float minSize, float size,
                     float maxSize);
    void AnimateImages();

    RefPtr<ZvPathImage> baseImage;
    QList<RefPtr<ZvPathImage>> images;
    bool wobble = false;
};

// The finger's path as a chain of small images: circles (kind 0) that spin, rounded squares
// (kind 1) or stars (kind 2) that wobble.
class ZvPathTracerImage : public ZvPathTracer, public IZvPathTracerImage {
    Q_OBJECT

public:
    enum Shape { kSquare = 0, kCircle = 1, kStar = 2 };
    enum Kind { kCircles = 0, kSquares = 1, kStars = 2 };

    ZvPathTracerImage(const QString& name, int kind);
    ~ZvPathTracerImage() override;

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void RegisterSettings(const ZvPropRef<IZvProps>& props,
                          const RefPtr<ZvConfig>& config) override;
    void Reset() override;
    void OnAnimTick() override;
    ZvPropRef<IZvPathTracerImage> QueryImageTracer() override;
    void Paint(QPainter* painter) override;
    QString GetDisplayName() override;

    void SetImageSize(const QSize& size) override;
    QSize GetImageSize() override { return imageSize; }

    int GetKind() const { return kind; }
    int GetShape() const;
    ZvTracePathImage* GetImagePath() const;

    // An image of 2 x size pixels square in the shape, with a vertical gradient from the colour
    // to a third of its alpha.
    static RefPtr<ZvPathImage> CreatePathImage(const QColor& color, int shape, float size);

protected:
    RefPtr<ZvTracePath> CreatePath() override;

private:
    QSize imageSize{5, 5};
    int kind;
};
