#pragma once

#include <QAnimationDriver>

namespace zorvo {

// Drives every Qt animation of the thread by hand: while installed, animations advance only by
// Advance, never by the wall clock. One at a time; uninstalls itself when destroyed.
class AnimationClock : public QAnimationDriver {
public:
    AnimationClock();
    ~AnimationClock() override;

    // Delivers the queued starts of animations started since the last call, then moves the
    // clock on by ms and advances the running animations by that much.
    void Advance(int ms);
    // Animation time since the driver last started.
    qint64 elapsed() const override;

protected:
    void start() override;

private:
    qint64 now = 0;
    qint64 startedAt = 0;
};

}  // namespace zorvo
