#pragma once

#include <QMap>
#include <QObject>
#include <QRegion>

class QGraphicsWidget;

// The widgets of one region and the union of their scene rectangles last announced. A change of
// a widget marks the store dirty; a check announces the fresh union when announcing is allowed
// and the union differs from the last one announced.
class RegionStore : public QObject {
    Q_OBJECT

public:
    RegionStore();
    ~RegionStore() override;

    // The widget's rectangle in scene coordinates, each value rounded; empty while hidden.
    static QRegion RegionOf(const QGraphicsWidget* widget);

    // The widget enters with an empty region.
    void Add(QGraphicsWidget* widget);
    bool Holds(const QObject* object) const;
    // Nothing for a widget the store does not hold; else stores a changed region and checks.
    void Update(QGraphicsWidget* widget, const QRegion& region);
    // Every entry of the object goes, the store is marked dirty and checks.
    void Remove(const QObject* object);
    void Check();
    void SetEnabled(bool on) { enabled = on; }
    // Counts as announced: a later check announces only a union that differs from it.
    void SetAnnounced(const QRegion& value);

    const QRegion& GetRegion() const { return region; }
    bool IsDirty() const { return dirty; }

signals:
    void regionChanged(const QRegion& region);

private:
    QRegion region;
    bool dirty = false;
    bool enabled = true;
    QMap<QGraphicsWidget*, QRegion> widgets;
};

// The tracker's state: the announcing flag and the two stores, and the handlers of the watched
// widgets' signals.
class RegionTrackerPrivate : public QObject {
    Q_OBJECT

public:
    RegionTrackerPrivate();
    ~RegionTrackerPrivate() override;

    // Offers the widget's region to both stores and connects its signals.
    void Watch(QGraphicsWidget* widget);

    bool enabled = true;
    RegionStore screenRegion;
    RegionStore inputMethodArea;

public slots:
    void handleDestroy(QObject* object);
    void handleGeometryChange();
    void handleVisibilityChange();

private:
    // The sender of a queued signal, when a store still holds it: a widget destroyed after it
    // signalled has left the stores, and its pointer is not followed.
    QGraphicsWidget* HeldSender() const;
    void UpdateWidget(QGraphicsWidget* widget);
};

// Collects what part of the scene the keyboard covers: the screen region (everything it draws)
// and the input-method area (what the application should keep clear), each the union of the
// scene rectangles of its visible registered widgets, announced whenever and only when it
// changes. Geometry and visibility changes are handled one event-loop turn later; a destroyed
// widget leaves at once. One per process; UI thread only.
class RegionTracker : public QObject {
    Q_OBJECT

public:
    // Nothing when the tracker exists.
    static void createInstance();
    // Created on first use.
    static RegionTracker& instance();
    static void destroyInstance();

    void addRegion(QGraphicsWidget* widget);
    void addInputMethodArea(QGraphicsWidget* widget);
    // Sets announcing on both stores; with flush each store checks at once. Returns the previous
    // flag.
    bool enableUpdates(bool enable, bool flush);
    // Announced at once, whatever the announcing flag, and kept as the last announced region.
    void setRegion(const QRegion& region);
    void setInputMethodArea(const QRegion& region);

    const RegionTrackerPrivate& GetPrivate() const { return *d; }

signals:
    void regionChanged(const QRegion& region);
    void inputMethodAreaChanged(const QRegion& region);

private:
    RegionTracker();
    ~RegionTracker() override;

    RegionTrackerPrivate* const d;
};
