#pragma once

#include <QElapsedTimer>
#include <QGesture>
#include <QGestureRecognizer>
#include <QPoint>

#include <functional>

// Distances, in pixels, that complete (finish) and start (trigger) a flick along each axis.
extern const int FlickHorizontalFinishDistance;
extern const int FlickVerticalFinishDistance;
extern const int FlickHorizontalStartDistance;
extern const int FlickVerticalStartDistance;

// A short, fast, straight stroke left, right, up or down, in whole pixels of the watched item.
class FlickGesture : public QGesture {
    Q_OBJECT
public:
    enum Direction { Left = 0, Right = 1, Up = 2, Down = 3, NoDirection = 4 };

    explicit FlickGesture(QObject* parent = nullptr);
    ~FlickGesture() override;

    int direction() const { return direction_; }
    int distance() const { return distance_; }
    QPoint startPosition() const { return startPosition_; }
    QPoint currentPosition() const { return currentPosition_; }
    int duration() const { return currentTime_ - startTime_; }
    bool isBroken() const { return broken_; }
    bool isJump() const { return jump_; }

private:
    friend class FlickGestureRecognizer;
    // The direction and distance along its axis from the start; an equal move on both axes
    // keeps the previous ones.
    void updateDirection();

    int startTime_ = 0;
    int currentTime_ = 0;
    QPoint startPosition_;
    QPoint currentPosition_;
    int direction_ = NoDirection;
    int previousDirection_ = NoDirection;
    int distance_ = 0;
    int previousDistance_ = 0;
    bool broken_ = false;
    bool jump_ = false;
    bool started_ = false;
};

// Builds flicks from the graphics scene's mouse events: a press starts one, the start distance
// triggers it, the finish distance within the time limit finishes it; a stroke that is too slow,
// turns back, changes direction, jumps or ends early is cancelled. One shared recognizer serves
// the process.
class FlickGestureRecognizer : public QGestureRecognizer {
public:
    static constexpr int kDayMs = 86400000;
    // Milliseconds; the recognizer reads them modulo one day.
    using Clock = std::function<qint64()>;

    FlickGestureRecognizer();
    ~FlickGestureRecognizer() override;

    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;
    void reset(QGesture* gesture) override;

    void setTimeLimit(int ms) { timeLimit_ = ms; }
    void setFinishDistances(int horizontal, int vertical);
    void setStartDistances(int horizontal, int vertical);
    // Replaces the running clock (tests); null restores it.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    static void registerSharedRecognizer();
    static Qt::GestureType sharedGestureType();
    static FlickGestureRecognizer* sharedRecognizer();
    static void unregisterSharedRecognizer();

private:
    Result beginGesture(FlickGesture* gesture, const QPoint& position,
                        const QPoint& screenPosition);
    Result continueGesture(FlickGesture* gesture, const QPoint& position);
    void updateGesture(FlickGesture* gesture, const QPoint& position);
    bool isJump(const FlickGesture& gesture) const;
    // Direction 4 reaches nothing.
    static bool reachesDistance(const FlickGesture& gesture, int horizontal, int vertical);
    int Reading();

    QElapsedTimer timer_;
    Clock clock_;
    int timeLimit_ = 300;
    int finishHorizontal_;
    int finishVertical_;
    int startHorizontal_;
    int startVertical_;
};
