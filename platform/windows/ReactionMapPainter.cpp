/*
 * Keeps the list of registered paintables and gathers their repaint requests into one single-shot
 * timer. A paintable registers in its constructor and leaves in its destructor; in between, its
 * signaler's signals go straight to the private object, which owns the list and the timer. The
 * list holds plain pointers and owns none of them.
 */
#include "platform/windows/ReactionMapPainter.h"

namespace {

ReactionMapPainter* painter = nullptr;

}  // namespace

// --- ReactionMapPaintable ---

ReactionMapPaintable::ReactionMapPaintable() {
    // The derived part does not exist yet, so addPaintable must not call the paintable's virtual
    // methods; it touches only the signaler, which is already built.
    ReactionMapPainter::instance().addPaintable(this);
}

ReactionMapPaintable::~ReactionMapPaintable() {
    // A painter destroyed before its paintables has forgotten them; none is made to leave.
    if (ReactionMapPainter* existing = ReactionMapPainter::existingInstance()) {
        existing->removePaintable(this);
    }
}

// --- ReactionMapPainterPrivate ---

ReactionMapPainterPrivate::ReactionMapPainterPrivate() {
    repaintTimer.setSingleShot(true);
    connect(&repaintTimer, &QTimer::timeout, this, &ReactionMapPainterPrivate::repaint);
}

ReactionMapPainterPrivate::~ReactionMapPainterPrivate() = default;

void ReactionMapPainterPrivate::requestRepaint() {
    // Restarting a running timer would keep pushing the repaint back. Requests at 0, 20 and 40 ms
    // give timeouts at 30 and 70.
    if (!repaintTimer.isActive()) {
        repaintTimer.start(kRepaintDelayMs);
    }
}

// --- ReactionMapPainter ---

ReactionMapPainter::ReactionMapPainter() : d(new ReactionMapPainterPrivate) {}

ReactionMapPainter::~ReactionMapPainter() {
    delete d;
}

void ReactionMapPainter::createInstance() {
    if (!painter) {
        painter = new ReactionMapPainter;
    }
}

ReactionMapPainter& ReactionMapPainter::instance() {
    createInstance();
    return *painter;
}

ReactionMapPainter* ReactionMapPainter::existingInstance() {
    return painter;
}

void ReactionMapPainter::destroyInstance() {
    delete painter;
    // A later instance() starts with an empty list; paintables that outlived the old painter are
    // not registered again.
    painter = nullptr;
}

void ReactionMapPainter::addPaintable(ReactionMapPaintable* paintable) {
    if (!paintable) {
        return;
    }
    ReactionMapPaintableSignaler* signaler = &paintable->GetSignaler();
    // Registering a paintable twice adds a second list entry but no second connection.
    connect(signaler, &ReactionMapPaintableSignaler::requestRepaint, d,
            &ReactionMapPainterPrivate::requestRepaint, Qt::UniqueConnection);
    connect(signaler, &ReactionMapPaintableSignaler::requestClear, d,
            &ReactionMapPainterPrivate::clear, Qt::UniqueConnection);
    d->paintables.append(paintable);
}

void ReactionMapPainter::removePaintable(ReactionMapPaintable* paintable) {
    const int at = d->paintables.indexOf(paintable);
    if (at >= 0) {
        d->paintables.remove(at);
    }
}
