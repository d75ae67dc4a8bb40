#pragma once

#include <QObject>
#include <QTimer>
#include <QVector>

class QGraphicsView;

// Carries a paintable's requests to the painter (a paintable is no QObject of its own).
class ReactionMapPaintableSignaler : public QObject {
    Q_OBJECT

signals:
    void requestRepaint();
    void requestClear();
};

// A widget that would draw its reactions into the platform's touch reaction map. It registers
// with the painter for its lifetime; the painter is made on first use.
class ReactionMapPaintable {
public:
    ReactionMapPaintable();
    virtual ~ReactionMapPaintable();
    ReactionMapPaintable(const ReactionMapPaintable&) = delete;
    ReactionMapPaintable& operator=(const ReactionMapPaintable&) = delete;

    virtual void paintMap(QGraphicsView* view) = 0;
    // Whether the widget can be painted now.
    virtual bool isShown() const = 0;
    virtual bool coversScreen() const { return false; }

    void requestRepaint() { emit signaler.requestRepaint(); }
    void requestClear() { emit signaler.requestClear(); }
    ReactionMapPaintableSignaler& GetSignaler() { return signaler; }

private:
    ReactionMapPaintableSignaler signaler;
};

// The painter's state: the registered paintables and the timer that gathers a burst of repaint
// requests into one.
class ReactionMapPainterPrivate : public QObject {
    Q_OBJECT

public:
    static constexpr int kRepaintDelayMs = 30;

    ReactionMapPainterPrivate();
    ~ReactionMapPainterPrivate() override;

    QVector<ReactionMapPaintable*> paintables;
    QTimer repaintTimer;

public slots:
    // The map is not drawn on this platform: both do nothing.
    void clear() {}
    void repaint() {}
    // Starts the timer unless it runs: the burst's first request decides when the repaint comes.
    void requestRepaint();
};

// The one registry of reaction-map paintables; it gathers their repaint requests. One per
// process; UI thread only.
class ReactionMapPainter : public QObject {
    Q_OBJECT

public:
    // Nothing when the painter exists.
    static void createInstance();
    // Created on first use.
    static ReactionMapPainter& instance();
    // Null when there is none; never creates one.
    static ReactionMapPainter* existingInstance();
    static void destroyInstance();

    void addPaintable(ReactionMapPaintable* paintable);
    // The first occurrence goes; nothing when it is not registered.
    void removePaintable(ReactionMapPaintable* paintable);

    const QVector<ReactionMapPaintable*>& GetPaintables() const { return d->paintables; }
    const QTimer& GetRepaintTimer() const { return d->repaintTimer; }

public slots:
    void clear() {}
    void repaint() { d->requestRepaint(); }

private:
    ReactionMapPainter();
    ~ReactionMapPainter() override;

    ReactionMapPainterPrivate* const d;
};
