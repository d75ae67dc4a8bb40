/*
 * Shows a short text that fades in and out, with one time line serving both directions. ShowText
 * sets the content and starts the fade-in, each frame sets the opacity through updateOpacity, and
 * StartHideTimer delays fadeOut, which runs the same line backward until fadingFinished hides the
 * widget.
 */
#include "platform/dialogs/PanNotification.h"

#include <QPainter>
#include <cfloat>

#include "platform/sdk/touch/MScalableImage.h"

const char* const ZorvoPanNotification::kDefaultBackground =
    "/usr/share/zorvo/data/Notification_bg_L.png";

namespace {

QFont ToastFont(int pointSize, int pixelSize) {
    QFont font(QStringLiteral("Vera Sans"), pointSize, 75);
    // The pixel size replaces the point size given above, so it alone decides how large the text
    // is.
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

ZorvoPanNotification::ZorvoPanNotification(QGraphicsItem* parent, const QString& backgroundPath)
    : MWidget(parent), timeLine(kFadeMs), backgroundPath(backgroundPath) {
    timeLine.setFrameRange(0, kFrames);
    hideTimer.setSingleShot(true);
    // Connected once: every StartHideTimer reuses it.
    connect(&hideTimer, &QTimer::timeout, this, &ZorvoPanNotification::fadeOut);
    setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    setZValue(FLT_MAX);
    connect(&timeLine, &QTimeLine::frameChanged, this, &ZorvoPanNotification::updateOpacity);
    connect(&timeLine, &QTimeLine::finished, this, &ZorvoPanNotification::fadingFinished);
    getStyleValues();
    hide();
}

ZorvoPanNotification::~ZorvoPanNotification() = default;

void ZorvoPanNotification::getStyleValues() {
    font_ = ToastFont(16, 56);
    frameColor = QColor(QStringLiteral("#808080"));
    fillColor = QColor(QStringLiteral("#323232"));
    textColor = QColor(QStringLiteral("#FFFFFF"));
    opacityFactor = 1;
    timeLine.setDuration(kFadeMs);
    hideTimer.setInterval(kHideDelayMs);
    frameCount = kFrames;
    timeLine.setFrameRange(0, kFrames);
}

void ZorvoPanNotification::ShowText(const QString& newText, const QRectF& geometry,
                                    const QRectF& newTextRect) {
    // A text of 11 characters still gets the large font, one of 12 the small.
    font_ = newText.length() <= kShortTextLength ? ToastFont(16, 56) : ToastFont(12, 36);
    text = newText;
    setGeometry(geometry);
    textRect = newTextRect;
    update();
    FadeIn();
}

void ZorvoPanNotification::FadeIn() {
    // A hidden toast starts from zero, and one fully shown stays as it is. One that is fading out
    // turns round at its current frame, so the opacity does not jump.
    if (timeLine.state() != QTimeLine::Running) {
        if (!isVisible()) {
            setOpacity(0);
            show();
            timeLine.setDirection(QTimeLine::Forward);
            timeLine.start();
        }
    } else if (timeLine.direction() == QTimeLine::Backward) {
        timeLine.toggleDirection();
    }
}

void ZorvoPanNotification::StartHideTimer(bool hideNow) {
    hideTimer.setInterval(kHideDelayMs);
    hideTimer.setSingleShot(true);
    // Starting a running timer restarts it, so repeated calls push the fade-out back.
    hideTimer.start();
    if (hideNow) {
        // A stopped line lets the next ShowText begin a new fade-in, since FadeIn starts one only
        // when the line is idle and the widget hidden.
        timeLine.stop();
        hide();
    }
}

void ZorvoPanNotification::fadeOut() {
    timeLine.setDirection(QTimeLine::Backward);
    // A fade-in still running only needs the new direction. An idle line is resumed, which goes on
    // from the time it had reached.
    if (timeLine.state() != QTimeLine::Running) {
        timeLine.resume();
    }
}

void ZorvoPanNotification::fadingFinished() {
    // The line finishes after a fade-in too, and then the toast has to stay.
    if (timeLine.direction() == QTimeLine::Backward) {
        hide();
    }
}

void ZorvoPanNotification::updateOpacity(int frame) {
    // Frame 10 of 20 with a factor of 1 gives 0.5; the cast keeps the division from being an
    // integer one.
    setOpacity(qreal(frame) / frameCount * opacityFactor);
    update();
}

void ZorvoPanNotification::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                                 QWidget* /*widget*/) {
    painter->setFont(font_);
    painter->setRenderHint(QPainter::Antialiasing);
    if (!backgroundRead) {
        // Set before the read, so a missing image is not looked for again at every paint.
        backgroundRead = true;
        background = QPixmap(backgroundPath);
    }
    if (!background.isNull()) {
        const qreal opacity = painter->opacity();
        painter->setOpacity(opacity * opacityFactor);
        MScalableImage image(background, 0, 0, 0, 0);
        image.draw(boundingRect().toRect(), painter);
        // Restored so that the factor applied for the background does not carry over to the text.
        painter->setOpacity(opacity);
    }
    painter->setPen(textColor);
    painter->drawText(textRect, 0x1084, text);
}
