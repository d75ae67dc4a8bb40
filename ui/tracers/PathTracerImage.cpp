/*
 * Draws a finger trace as a chain of small pictures painted in code. Reset prepares the pictures
 * for a new touch, CreatePoint gives each new point one of them by chance, OnAnimTick turns them
 * while colour cycling is on, and Paint draws the current frame of each point's picture. Points
 * share pictures by reference, so turning one picture changes every point that shows it.
 */
#include "ui/tracers/PathTracerImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/props/ConfigProps.h"
#include "ui/tracers/PathTracerManager.h"
#include "ui/tracers/TracerModels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Built once, on first use: 0.9 times the sine of each whole degree, so 0 at index 0, 0.9 at 90
// and -0.9 at 270. Valid indexes are 0 to 359.
const float* WobbleFactors() {
    static const std::vector<float> factors = [] {
        std::vector<float> table(360);
        for (int i = 0; i < 360; ++i) {
            table[static_cast<size_t>(i)] = static_cast<float>(0.9 * std::sin(i * kPi / 180.0));
        }
        return table;
    }();
    return factors.data();
}

}  // namespace

ZvPathImage::ZvPathImage(const QImage& source) : source(source) {}

ZvPathImage::~ZvPathImage() = default;

void ZvPathImage::Wobble() {
    angle = (angle + angleStep) % 360;
    transform.reset();
    transform.translate(source.width() / 2, source.height() / 2);
    // The remainder keeps the sign of the angle, so a negative step could give -4; adding 360
    // turns that into index 356, inside the table.
    transform.shear(0, static_cast<double>(WobbleFactors()[angle < 0 ? angle + 360 : angle]));
    // Each frame is made from the untouched source, so the losses of smoothing do not build up
    // from tick to tick.
    frame = source.transformed(transform, Qt::SmoothTransformation);
}

void ZvPathImage::Spin() {
    angle = (angle + angleStep) % 360;
    transform.reset();
    transform.translate(source.width() / 2, source.height() / 2);
    transform.rotate(angle, Qt::YAxis);
    frame = source.transformed(transform, Qt::SmoothTransformation);
}

QImage ZvPathImage::GetFrame() const {
    // Angle 0 is the unturned picture: before the first turn, when frame is still null, and again
    // each time the angle wraps round to 0.
    return angle < 1 ? source : frame;
}

ZvTracePointImage::ZvTracePointImage(const RefPtr<ZvTouchInfo>& touch,
                                     const RefPtr<ZvPathImage>& image)
    : ZvTracePoint(touch), image(image) {}

ZvTracePointImage::~ZvTracePointImage() = default;

ZvTracePathImage::ZvTracePathImage() = default;

ZvTracePathImage::~ZvTracePathImage() = default;

RefPtr<ZvTracePoint> ZvTracePathImage::CreatePoint(const ZvTouchInfo& touch) {
    // The base image serves when the list is empty. If BuildImages has not run it is null, and
    // Paint skips the point.
    RefPtr<ZvPathImage> image = baseImage;
    if (!images.isEmpty()) {
        image = images.at(NextChance() % images.size());
    }
    RefPtr<ZvTouchInfo> copy(new ZvTouchInfo(touch));
    return RefPtr<ZvTracePoint>(new ZvTracePointImage(copy, image));
}

void ZvTracePathImage::BuildImages(const QColor& color, int count, int shape, float minSize,
                                   float size, float maxSize) {
    wobble = shape != ZvPathTracerImage::kCircle;
    // Made once for the life of the path: later colours go into the list images only.
    if (!baseImage) {
        baseImage = ZvPathTracerImage::CreatePathImage(color, shape, size);
    }
    // Points already on the path keep their old pictures alive through their own references.
    images.clear();
    // Sizes go up in steps of 1 from minSize, so the count is cut to what fits below maxSize: 3 to
    // 7 with a count of 5 gives four pictures, of sizes 3, 4, 5 and 6. With one or none the list
    // stays empty and the base image is used.
    count = std::min(count, static_cast<int>(maxSize - minSize));
    if (count <= 1) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        RefPtr<ZvPathImage> image =
            ZvPathTracerImage::CreatePathImage(color, shape, minSize + static_cast<float>(i));
        // Gives the pictures steps of their own so that they need not turn in time with each
        // other; a remainder of 7 makes a step of 9 degrees, a full turn in 40 ticks.
        image->angleStep = NextChance() % 10 + 2;
        images.append(image);
    }
}

void ZvTracePathImage::AnimateImages() {
    // The base image is not in the list, so it never turns.
    for (const RefPtr<ZvPathImage>& image : images) {
        if (wobble) {
            image->Wobble();
        } else {
            image->Spin();
        }
    }
}

ZvPathTracerImage::ZvPathTracerImage(const QString& name, int kind)
    : ZvPathTracer(name), kind(kind) {
    SetColorCycling(true);
}

ZvPathTracerImage::~ZvPathTracerImage() = default;

void ZvPathTracerImage::RegisterSettings(const ZvPropRef<IZvProps>& props,
                                         const RefPtr<ZvConfig>& config) {
    ZvPathTracer::RegisterSettings(props, config);
    // The base method's early return on null props does not end this one, so the test is repeated.
    if (!props) {
        return;
    }
    const QString thicknessKey = SettingKey("trace.%1.thickness");
    props->AddProp(new ZvPropConfigInt(props, thicknessKey, config, {4, 24}, 10));
    if (const ZvPropRef<IZvProp> prop = props->FindProp(thicknessKey.toLower())) {
        props->AddIntModel(
            new ZvPropModelTracerInt(ZvPathTracerRef(static_cast<IZvPathTracer*>(this)), prop,
                                     ZvPropModelTracerInt::kImageSize));
    }
}

ZvPropRef<IZvPathTracerImage> ZvPathTracerImage::QueryImageTracer() {
    return ZvPropRef<IZvPathTracerImage>(this);
}

RefPtr<ZvTracePath> ZvPathTracerImage::CreatePath() {
    return RefPtr<ZvTracePath>(new ZvTracePathImage());
}

ZvTracePathImage* ZvPathTracerImage::GetImagePath() const {
    // The cast holds because CreatePath makes a ZvTracePathImage; Paint's cast of the points
    // relies on CreatePoint in the same way. Null before SetManager.
    return static_cast<ZvTracePathImage*>(path.Get());
}

int ZvPathTracerImage::GetShape() const {
    // Kind and Shape number their values differently (circles are kind 0 but shape 1), so a kind
    // must not be passed as a shape.
    switch (kind) {
    case kSquares:
        return kSquare;
    case kStars:
        return kStar;
    default:
        return kCircle;
    }
}

QString ZvPathTracerImage::GetDisplayName() {
    if (name == QLatin1String("circles")) {
        return ZvPathTracer::tr("Circles");
    }
    if (name == QLatin1String("squares")) {
        return ZvPathTracer::tr("Squares");
    }
    if (name == QLatin1String("stars")) {
        return ZvPathTracer::tr("Stars");
    }
    return ZvPathTracer::tr("Oops");
}

void ZvPathTracerImage::SetImageSize(const QSize& size) {
    imageSize = size;
    if (path) {
        // Size 10 x 10 gives a step of 15, and 5 x 5 gives 7, cut from 7.5. Without a path only
        // the size is stored.
        path->SetInterpolationStep(
            static_cast<int>(std::min(size.width(), size.height()) * 1.5));
    }
}

void ZvPathTracerImage::Reset() {
    const int s = imageSize.width();
    int count = 0;
    int minSize = s;
    int maxSize = s;
    if (colorCycling) {
        count = 5;
        // Spreads the sizes evenly around s: 10 gives 5 to 15, and 5 gives 3 to 7.
        minSize = (s + 1) / 2;
        maxSize = 2 * s - minSize;
    }
    ZvTracePathImage* images = GetImagePath();
    if (images) {
        images->BuildImages(GetColor(true), count, GetShape(), static_cast<float>(minSize),
                            static_cast<float>(s), static_cast<float>(maxSize));
    }
    ZvPathTracer::Reset();
}

void ZvPathTracerImage::OnAnimTick() {
    ZvPathTracer::OnAnimTick();
    if (colorCycling && GetImagePath()) {
        GetImagePath()->AnimateImages();
        // The base tick repaints only when its count of changes is above 0, but here the pictures
        // themselves have turned.
        Repaint();
    }
}

RefPtr<ZvPathImage> ZvPathTracerImage::CreatePathImage(const QColor& color, int shape,
                                                       float size) {
    // A size of 0 or less gives a null image, which cannot be painted on; Paint skips it later.
    const int n = std::max(0, static_cast<int>(2 * size));
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show around the shape.
    image.fill(0);
    if (n > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        QColor second = color;
        second.setAlpha(color.alpha() / 3);
        if (shape == kStar) {
            // The star is laid out in a 100 x 100 square and scaled to fit: with n = 20 the tip at
            // (100, 50) lands on (20, 10).
            painter.scale(n / 100.0, n / 100.0);
            QLinearGradient gradient(0, 0, 0, 100);
            gradient.setColorAt(0, color);
            gradient.setColorAt(1, second);
            painter.setBrush(gradient);
            QPainterPath star;
            // The tips lie on a circle of radius 50 around (50, 50), each 144 degrees on from the
            // last, so the lines cross. Under the path's default odd-even rule the middle stays
            // empty.
            star.moveTo(100, 50);
            star.lineTo(9.549149, 79.38926);
            star.lineTo(65.45086, 2.4471765);
            star.lineTo(65.450836, 97.552826);
            star.lineTo(9.549158, 20.610725);
            star.closeSubpath();
            painter.fillPath(star, painter.brush());
        } else {
            QLinearGradient gradient(0, 0, 0, n);
            gradient.setColorAt(0, color);
            gradient.setColorAt(1, second);
            painter.setBrush(gradient);
            if (shape == kSquare) {
                // Relative radii are percentages of half the side: with n = 20 the corners have a
                // radius of 3 pixels.
                painter.drawRoundedRect(QRectF(0, 0, n, n), 30, 30, Qt::RelativeSize);
            } else {
                painter.drawEllipse(QRectF(0, 0, n, n));
            }
        }
    }
    return RefPtr<ZvPathImage>(new ZvPathImage(image));
}

void ZvPathTracerImage::Paint(QPainter* painter) {
    if (!painter || !path || !path->IsDrawable()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Alpha 192 gives 0.75, and at fade frame 5 of 15 about 0.5.
    const double opacity = alpha / 255.0 * FadeFactor();
    painter->save();
    painter->setOpacity(opacity);
    const int count = path->GetPointCount();
    for (int i = 0; i < count; ++i) {
        const auto* point = static_cast<const ZvTracePointImage*>(path->GetPoint(i).Get());
        if (!point || !point->image) {
            continue;
        }
        const QImage picture = point->image->GetFrame();
        if (picture.isNull()) {
            continue;
        }
        // Centred by the frame's own size, which changes as it turns: a 20 x 20 picture sheared by
        // 0.9 is about 38 high.
        painter->drawImage(QPointF(point->x - picture.width() / 2.0,
                                   point->y - picture.height() / 2.0),
                           picture);
    }
    painter->restore();
}
