/*
 * Shows a timed notice by wiring its own window signals to one timer. Appearing sizes the box and
 * starts the countdown, the timeout calls disappear, and disappearing stops the timer, so a banner
 * dismissed early leaves no timeout pending.
 */
#include "platform/sdk/touch/MBanner.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QPainter>

#include "platform/sdk/touch/MComponentData.h"

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kHeight = 56;

}  // namespace

MBanner::MBanner(QGraphicsItem* parent) : MSceneWindow(parent) {
    setManagedManually(true);
    setZValue(1000);
    timer_.setSingleShot(true);
    timer_.setInterval(kShownMs);
    connect(&timer_, &QTimer::timeout, this, &MSceneWindow::disappear);
    connect(this, &MSceneWindow::appearing, this, &MBanner::HandleAppearing);
    connect(this, &MSceneWindow::disappearing, &timer_, &QTimer::stop);
}

MBanner::~MBanner() = default;

void MBanner::setTitle(const QString& title) {
    title_ = title;
    update();
}

void MBanner::HandleAppearing() {
    const qreal width = scene() ? scene()->sceneRect().width() : 0;
    // Worked out at each appearance, so a banner shown again follows the scene's current width. A
    // scene 360 wide gives 360 - 2 * 8 = 344; without a scene the -16 is clamped to 0.
    setGeometry(QRectF(kMargin, kMargin, qMax<qreal>(0, width - 2 * kMargin), kHeight));
    timer_.start();
    MComponentData::notify(QStringLiteral("banner"), title_);
}

void MBanner::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x20, 0x20, 0x28, 0xe0));
    const QRectF box(QPointF(0, 0), size());
    painter->drawRoundedRect(box, 6, 6);
    painter->setPen(Qt::white);
    painter->drawText(box.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignCenter, title_);
}
