#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTimeLine>
#include <QTimer>

#include "platform/sdk/touch/MWidget.h"

// The toast above the keyboard that names the input language: a large text on a background image
// that fades in, stays, and fades out after the panel asks it to. Drawn above every other item of
// its scene window and not dimmed with its parent.
class ZorvoPanNotification : public MWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 400;
    static constexpr int kFrames = 20;
    static constexpr int kHideDelayMs = 800;
    static constexpr int kShortTextLength = 11;
    static const char* const kDefaultBackground;

    // The background is read at the first paint and kept; without it the text is drawn alone.
    explicit ZorvoPanNotification(QGraphicsItem* parent = nullptr,
                                  const QString& backgroundPath = QString::fromLatin1(
                                      kDefaultBackground));
    ~ZorvoPanNotification() override;

    // Texts up to 11 characters take the 56 px font, longer ones the 36 px font.
    void ShowText(const QString& text, const QRectF& geometry, const QRectF& textRect);
    // Fades out after the hide delay; with hideNow also hides at once.
    void StartHideTimer(bool hideNow);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    QString GetText() const { return text; }
    QFont GetFont() const { return font_; }
    QRectF GetTextRect() const { return textRect; }
    qreal GetOpacityFactor() const { return opacityFactor; }
    void SetOpacityFactor(qreal factor) { opacityFactor = factor; }
    QTimeLine& GetTimeLine() { return timeLine; }
    const QTimer& GetHideTimer() const { return hideTimer; }

public slots:
    void updateOpacity(int frame);
    void fadingFinished();
    void fadeOut();
    void getStyleValues();

private:
    void FadeIn();

    QTimeLine timeLine;
    QTimer hideTimer;
    QString text;
    QRectF textRect;
    QFont font_;
    QColor frameColor;
    QColor fillColor;
    QColor textColor;
    qreal opacityFactor = 1;
    int frameCount = kFrames;
    QString backgroundPath;
    QPixmap background;
    bool backgroundRead = false;
};
