/*
 * Carries flicks from a touch strip to whoever listens to the toolbar's area, and keeps that area
 * sitting on top of the widgets it tracks. A Handle grabs the shared flick gesture, and its
 * event() turns a finished one into one of four signals, which SharedHandleArea repeats as its
 * own. Position flows the other way: a tracked widget's move or visibility change, or a change of
 * the area's own size or visibility, leads to updatePosition, which works out the place afresh
 * each time.
 */
#include "platform/toolbar/HandleArea.h"

#include <QGestureEvent>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <limits>

#include "platform/sdk/touch/MWindow.h"
#include "platform/toolbar/Toolbar.h"
#include "platform/windows/RegionTracker.h"

Handle::Handle(QGraphicsItem* parent)
    : MStylableWidget(parent), layout_(new QGraphicsLinearLayout(Qt::Vertical, this)) {
    // Maximum makes the height hint an upper bound, so a layout may shrink the handle but not
    // stretch it vertically.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout_->setContentsMargins(0, 0, 0, 0);
    // A handle made before anybody registered the recognizer would grab no type and never see a
    // flick; registering is a no-op once it is done.
    FlickGestureRecognizer::registerSharedRecognizer();
    grabGesture(FlickGestureRecognizer::sharedGestureType(), Qt::GestureFlags());
}

Handle::~Handle() = default;

void Handle::setContentItem(QGraphicsLayoutItem* item) {
    if (layout_->count() > 0) {
        // removeAt takes the old item out of the layout without deleting it.
        layout_->removeAt(0);
    }
    layout_->addItem(item);
}

bool Handle::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (QGesture* gesture = gestures->gesture(FlickGestureRecognizer::sharedGestureType())) {
            auto* flick = static_cast<FlickGesture*>(gesture);
            if (flick->state() == Qt::GestureStarted) {
                // Accepting the gesture at its start claims it for this handle, so that its later
                // states are delivered here too.
                gestures->accept(gesture);
            } else if (flick->state() == Qt::GestureFinished) {
                emitFlick(*flick);
            }
            // A cancelled flick also ends here, consumed without a signal.
            return true;
        }
    }
    return MStylableWidget::event(event);
}

// The signals pass a reference to the live gesture object, so a receiver should copy what it needs
// during the call. NoDirection emits nothing.
void Handle::emitFlick(const FlickGesture& gesture) {
    switch (gesture.direction()) {
        case FlickGesture::Left:
            emit flickLeft(gesture);
            break;
        case FlickGesture::Right:
            emit flickRight(gesture);
            break;
        case FlickGesture::Up:
            emit flickUp(gesture);
            break;
        case FlickGesture::Down:
            emit flickDown(gesture);
            break;
        default:
            break;
    }
}

void Handle::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
}

MWidgetStyleContainer* Handle::createStyleContainer() const {
    return new HandleStyleContainer;
}

SharedHandleArea::SharedHandleArea(MImToolbarZorvo* toolbar, QGraphicsItem* parent)
    : MWidget(parent),
      layout_(new QGraphicsLinearLayout(Qt::Vertical, this)),
      handle_(new Handle(this)),
      zeroSize_(new QGraphicsWidget(this)),
      toolbar_(toolbar) {
    setObjectName(QStringLiteral("SharedHandleArea"));
    // Hidden before visibleChanged is connected below, so this does not run updatePosition.
    hide();
    RegionTracker::instance().addRegion(this);
    RegionTracker::instance().addInputMethodArea(this);
    zeroSize_->setObjectName(QStringLiteral("zeroSizeInvisibleHandle"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    handle_->setObjectName(QStringLiteral("InvisibleHandle"));
    handle_->hide();
    zeroSize_->setMaximumSize(0, 0);
    zeroSize_->show();
    // Only this zero-size widget and the toolbar go into the layout; the hidden handle is a child
    // of the area but takes no space in it.
    layout_->addItem(zeroSize_);
    forwardFlicks(handle_);
    if (toolbar_) {
        layout_->addItem(toolbar_);
        layout_->setAlignment(toolbar_, Qt::AlignCenter);
    }
    connect(this, &QGraphicsObject::visibleChanged, this, &SharedHandleArea::updatePosition);
}

// The slot reads tracked_, which no longer exists when the base class destructor runs, so the
// connection has to be cut here.
SharedHandleArea::~SharedHandleArea() {
    // The graphics item's own teardown hides the area when it is taken from its parent.
    disconnect(this, &QGraphicsObject::visibleChanged, this, &SharedHandleArea::updatePosition);
}

void SharedHandleArea::forwardFlicks(Handle* handle) {
    connect(handle, &Handle::flickLeft, this, &SharedHandleArea::flickLeft);
    connect(handle, &Handle::flickRight, this, &SharedHandleArea::flickRight);
    connect(handle, &Handle::flickUp, this, &SharedHandleArea::flickUp);
    connect(handle, &Handle::flickDown, this, &SharedHandleArea::flickDown);
}

// The smallest y among the visible widgets is the top edge. With widgets at 420 and 500 and an
// area 60 high, the area goes to y 360; once the first is hidden, it goes to 440. The positions
// are compared as they are, so the widgets and the area must share a parent coordinate system.
void SharedHandleArea::updatePosition() {
    qreal top = std::numeric_limits<qreal>::max();
    bool found = false;
    for (const QPointer<QGraphicsWidget>& widget : tracked_) {
        if (widget && widget->isVisible()) {
            top = qMin(top, widget->pos().y());
            found = true;
        }
    }
    // Without this return, the starting maximum would be used as a real position.
    if (!found) {
        return;
    }
    const QPointF target(0, top - size().height());
    if (std::abs(target.x() - pos().x()) <= 0.00001 &&
        std::abs(target.y() - pos().y()) <= 0.00001) {
        return;
    }
    setPos(target);
}

void SharedHandleArea::trackWidget(QGraphicsWidget* widget) {
    if (!widget) {
        return;
    }
    connect(widget, &QGraphicsObject::yChanged, this, &SharedHandleArea::updatePosition);
    connect(widget, &QGraphicsObject::visibleChanged, this, &SharedHandleArea::updatePosition);
    tracked_.append(widget);
    updatePosition();
    // A destroyed widget leaves a null QPointer, which updatePosition skips; such entries are
    // removed here, when the next widget is added.
    tracked_.removeAll(QPointer<QGraphicsWidget>());
}

void SharedHandleArea::fitToSceneWidth() {
    if (MWindow* window = ToolbarWindow(this)) {
        resize(window->visibleSceneSize().width(), size().height());
    }
    // Needed even after resize(), which sends no resize event when the size stays the same, and
    // when there is no window.
    updatePosition();
}

bool SharedHandleArea::event(QEvent* event) {
    // The position depends on the area's height: growing from 60 to 80 above a top edge of 420
    // moves it from 360 to 340.
    if (event->type() == QEvent::GraphicsSceneResize) {
        updatePosition();
    }
    return MWidget::event(event);
}
