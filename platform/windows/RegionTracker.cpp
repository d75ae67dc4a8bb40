/*
 * Unites the scene rectangles of registered widgets and announces the union when it changes. Two
 * stores work side by side, one for the screen region and one for the input method area, and a
 * widget may be in both. RegionTracker puts a widget in a store, and RegionTrackerPrivate listens
 * to its geometry, visibility and destruction and passes each change to both stores. A change
 * marks a store dirty; Check then recomputes and emits, but only while updates are enabled.
 */
#include "platform/windows/RegionTracker.h"

#include <QGraphicsWidget>
#include <QRectF>
#include <QtGlobal>

namespace {

RegionTracker* tracker = nullptr;

}  // namespace

// --- RegionStore ---

RegionStore::RegionStore() = default;

RegionStore::~RegionStore() = default;

QRegion RegionStore::RegionOf(const QGraphicsWidget* widget) {
    if (!widget || !widget->isVisible()) {
        return QRegion();
    }
    // For a rotated widget this is the upright rectangle that bounds it in the scene.
    const QRectF rect = widget->mapRectToScene(QRectF(QPointF(0, 0), widget->size()));
    return QRegion(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

void RegionStore::Add(QGraphicsWidget* widget) {
    // Starts empty, so the UpdateWidget call that follows in Watch sees a visible widget as
    // changed, while a hidden one leaves the store as it was.
    widgets.insert(widget, QRegion());
}

// A scan rather than a key lookup, because the caller has only a QObject; keys are widened to that
// type instead of casting the object down.
bool RegionStore::Holds(const QObject* object) const {
    for (auto it = widgets.constBegin(); it != widgets.constEnd(); ++it) {
        if (static_cast<const QObject*>(it.key()) == object) {
            return true;
        }
    }
    return false;
}

void RegionStore::Update(QGraphicsWidget* widget, const QRegion& value) {
    const auto it = widgets.find(widget);
    if (it == widgets.end()) {
        return;
    }
    // An empty exclusive-or means that both regions cover the same area.
    if (!it.value().xored(value).isEmpty()) {
        it.value() = value;
        dirty = true;
    }
    // Runs even without a change here, to pick up one left over from a time when updates were
    // disabled.
    Check();
}

void RegionStore::Remove(const QObject* object) {
    // Compared as pointers only: the widget part of a destroyed object is gone already.
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (static_cast<const QObject*>(it.key()) == object) {
            it = widgets.erase(it);
        } else {
            ++it;
        }
    }
    dirty = true;
    Check();
}

void RegionStore::Check() {
    if (!enabled || !dirty) {
        return;
    }
    QRegion united;
    for (auto it = widgets.begin(); it != widgets.end(); ++it) {
        // Every widget is measured again, not just the one that changed, so moves whose queued
        // signals are still pending count already.
        it.value() = RegionOf(it.key());
        united += it.value();
    }
    // A change inside the union stays silent: a 100 x 50 widget moving within an 800 x 200 one
    // emits nothing.
    if (!united.xored(region).isEmpty()) {
        region = united;
        emit regionChanged(region);
    }
    dirty = false;
}

// Takes the value as already announced and drops any pending change; it stands until a widget's
// change makes the store dirty again.
void RegionStore::SetAnnounced(const QRegion& value) {
    region = value;
    dirty = false;
}

// --- RegionTrackerPrivate ---

RegionTrackerPrivate::RegionTrackerPrivate() = default;

RegionTrackerPrivate::~RegionTrackerPrivate() = default;

void RegionTrackerPrivate::Watch(QGraphicsWidget* widget) {
    UpdateWidget(widget);
    // Queued, so that the handler runs from the event loop, after the code that moved the widget
    // has finished.
    connect(widget, &QGraphicsWidget::geometryChanged, this,
            &RegionTrackerPrivate::handleGeometryChange, Qt::QueuedConnection);
    connect(widget, &QGraphicsObject::visibleChanged, this,
            &RegionTrackerPrivate::handleVisibilityChange, Qt::QueuedConnection);
    // Not queued: the stores must drop the pointer at once, before a Check could measure a
    // destroyed widget.
    connect(widget, &QObject::destroyed, this, &RegionTrackerPrivate::handleDestroy,
            Qt::UniqueConnection);
}

void RegionTrackerPrivate::UpdateWidget(QGraphicsWidget* widget) {
    const QRegion region = RegionStore::RegionOf(widget);
    // Both stores are told; the one that does not hold the widget returns without effect.
    screenRegion.Update(widget, region);
    inputMethodArea.Update(widget, region);
}

QGraphicsWidget* RegionTrackerPrivate::HeldSender() const {
    QObject* object = sender();
    if (!object || (!screenRegion.Holds(object) && !inputMethodArea.Holds(object))) {
        return nullptr;
    }
    return qobject_cast<QGraphicsWidget*>(object);
}

void RegionTrackerPrivate::handleDestroy(QObject* object) {
    screenRegion.Remove(object);
    inputMethodArea.Remove(object);
}

void RegionTrackerPrivate::handleGeometryChange() {
    QGraphicsWidget* widget = HeldSender();
    // A hidden widget counts as empty wherever it is, and its geometry is read when it is shown.
    if (widget && widget->isVisible()) {
        UpdateWidget(widget);
    }
}

void RegionTrackerPrivate::handleVisibilityChange() {
    // No visibility test here, since hiding a widget must take its rectangle out of the union.
    if (QGraphicsWidget* widget = HeldSender()) {
        UpdateWidget(widget);
    }
}

// --- RegionTracker ---

RegionTracker::RegionTracker() : d(new RegionTrackerPrivate) {
    connect(&d->screenRegion, &RegionStore::regionChanged, this, &RegionTracker::regionChanged);
    connect(&d->inputMethodArea, &RegionStore::regionChanged, this,
            &RegionTracker::inputMethodAreaChanged);
}

RegionTracker::~RegionTracker() {
    delete d;
}

void RegionTracker::createInstance() {
    if (!tracker) {
        tracker = new RegionTracker;
    }
}

RegionTracker& RegionTracker::instance() {
    createInstance();
    return *tracker;
}

void RegionTracker::destroyInstance() {
    delete tracker;
    tracker = nullptr;
}

void RegionTracker::addRegion(QGraphicsWidget* widget) {
    if (!widget) {
        return;
    }
    d->screenRegion.Add(widget);
    d->Watch(widget);
}

void RegionTracker::addInputMethodArea(QGraphicsWidget* widget) {
    if (!widget) {
        return;
    }
    d->inputMethodArea.Add(widget);
    d->Watch(widget);
}

// Returns the former state so that a caller can restore it. The stores are switched before the
// flush, so a flush while disabling emits nothing, and one while enabling emits at most one signal
// per store for all changes in between.
bool RegionTracker::enableUpdates(bool enable, bool flush) {
    const bool previous = d->enabled;
    d->enabled = enable;
    d->screenRegion.SetEnabled(enable);
    d->inputMethodArea.SetEnabled(enable);
    if (flush) {
        d->screenRegion.Check();
        d->inputMethodArea.Check();
    }
    return previous;
}

// Emits even when the region is the same as before or updates are disabled.
void RegionTracker::setRegion(const QRegion& region) {
    d->screenRegion.SetAnnounced(region);
    emit regionChanged(region);
}

void RegionTracker::setInputMethodArea(const QRegion& region) {
    d->inputMethodArea.SetAnnounced(region);
    emit inputMethodAreaChanged(region);
}
