// zorvo-lab kinetic: the kinetic pan widget over a plain content widget on a lab frame clock
// that advances by the frame time per step, each step the widget's own timer handler: a leftward
// flick that stops hard at the far end, a drag past the start that springs back, and an eased
// scroll. Then the peek-a-boo placement of the choice bar inside its panel at three levels.

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsWidget>
#include <QString>
#include <QTimerEvent>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/choice/PanWidget.h"
#include "ui/config/Config.h"
#include "ui/effects/PeekABooEffect.h"

namespace zorvo {

namespace {

// Bounds a run whose timer never stops. At 16 ms frames it allows 1,600,000 ms of lab time, which
// passes without any real waiting.
constexpr int kStepGuard = 100000;
constexpr qreal kDragDistance = 100;
constexpr qreal kDragStep = 10;
constexpr qreal kScrollTarget = 500;
constexpr int kScrollMs = 170;
constexpr qreal kBarHeight = 60;
constexpr qreal kFingerY = 50;

struct KineticOptions {
    double view = 480;
    double content = 1600;
    double velocity = 1.5;
    double frame = 16;
};

// The pan widget and the clock its steps read.
class KineticLab {
public:
    // The clock function reads now through this, so the object has to stay where it was
    // constructed. Content and view share one height, so only the width overhangs: by 1120 px with
    // the defaults, 1600 less 480.
    explicit KineticLab(const KineticOptions& options) : options(options) {
        pan.SetFrameClock([this] { return now; });
        pan.resize(options.view, kBarHeight);
        pan.SetScrollDirections(Qt::Horizontal);
        auto* content = new QGraphicsWidget();
        content->setPreferredSize(options.content, kBarHeight);
        content->resize(options.content, kBarHeight);
        pan.SetContentWidget(content);
    }
    // Members are destroyed in reverse order, so now goes before pan. Stopping here ends the
    // motion while the clock is still there to be read.
    ~KineticLab() { pan.Stop(); }

    ZvPanWidget& Pan() { return pan; }
    // Resets only the time that is printed. The widget's clock runs on, so it never jumps
    // backwards between the three motions.
    void Restart() { elapsed = 0; }
    // Steps while the kinetic timer runs, one line each; the number of steps, or -1 when the
    // run did not end.
    int Run() {
        for (int steps = 1; steps <= kStepGuard; ++steps) {
            // The fraction of a frame time is dropped, so 16.7 advances the clock by 16 ms. The
            // option's lower limit of 1 keeps each step above zero. The clock moves before the
            // event, so the first step already sees one frame gone by.
            now += qint64(options.frame);
            elapsed += qint64(options.frame);
            // The event carries the widget's own timer id, read anew for each step, and sendEvent
            // delivers it at once. No event loop runs here, so the lab alone sets the pace.
            QTimerEvent timer(pan.GetKineticTimerId());
            QCoreApplication::sendEvent(&pan, &timer);
            std::printf("  %lld ms: position %g velocity %g\n", elapsed,
                        pan.GetScrollPosition().x(), pan.GetVelocity().x());
            // Tested after the step, so the line with the final position is printed and the result
            // is at least 1 when the run ends.
            if (!pan.IsTimerRunning()) {
                return steps;
            }
        }
        return -1;
    }
    // Feeds the widget one gesture event directly, without a gesture recognizer. The finger moves
    // only horizontally, and the velocity is whatever the caller states, not one derived from the
    // positions.
    void Drag(Qt::GestureState state, qreal fromX, qreal toX, qreal vx) {
        ZvPanGestureInput input;
        input.state = state;
        input.previousPos = QPointF(fromX, kFingerY);
        input.currentPos = QPointF(toX, kFingerY);
        input.velocity = QPointF(vx, 0);
        pan.HandlePanGesture(input);
    }

private:
    KineticOptions options;
    ZvPanWidget pan;
    qint64 now = 0;
    long long elapsed = 0;
};

// Prints only for the -1 of a run that hit the guard; the callers print the line for a run that
// ended.
void PrintEnd(const char* what, int steps) {
    if (steps < 0) {
        std::printf("%s: did not end after %d steps\n", what, kStepGuard);
    }
}

int RunKinetic(const KineticOptions& options) {
    KineticLab lab(options);
    ZvPanWidget& pan = lab.Pan();

    std::printf("flick: %g px/ms to the left from 0, overshoot mode 0, %g ms frames\n",
                options.velocity, options.frame);
    pan.SetOvershootMode(ZvPanWidget::kStopAtEnds);
    // The option counts leftward speed as positive while the widget takes the opposite sign, so
    // 1.5 is passed as -1.5. A negative option value flicks to the right.
    pan.Flick(float(-options.velocity), 0);
    int steps = lab.Run();
    PrintEnd("flick", steps);
    if (steps >= 0) {
        std::printf("flick: stopped at %g after %d steps\n", pan.GetScrollPosition().x(), steps);
    }

    std::printf("spring: a %g px drag past the start, overshoot mode 1\n", kDragDistance);
    pan.SetOvershootMode(ZvPanWidget::kSpringBack);
    // Goes back to the start with no duration, since the flick has left the content elsewhere and
    // the drag must begin at the edge.
    pan.ScrollTo(QPointF(0, 0), 0);
    // Ten updates, from 0 to 10 up to 90 to 100. The lab clock stands still during the drag.
    for (qreal x = 0; x < kDragDistance; x += kDragStep) {
        lab.Drag(Qt::GestureUpdated, x, x + kDragStep, 0);
    }
    std::printf("spring: held at %g, released\n", pan.GetScrollPosition().x());
    // The release has no movement and no velocity, so the steps that follow show the spring alone
    // and not a flick.
    lab.Drag(Qt::GestureFinished, kDragDistance, kDragDistance, 0);
    lab.Restart();
    steps = lab.Run();
    PrintEnd("spring", steps);
    if (steps >= 0) {
        std::printf("spring: snapped to %g after %d steps\n", pan.GetScrollPosition().x(), steps);
    }

    std::printf("scroll: to %g in %d ms\n", kScrollTarget, kScrollMs);
    // With 16 ms frames the eleventh step, at 176 ms, is the first one past the 170 ms. The end
    // line prints the target beside the position because a small --content may leave less than 500
    // px to scroll.
    pan.ScrollTo(QPointF(kScrollTarget, 0), kScrollMs);
    lab.Restart();
    steps = lab.Run();
    PrintEnd("scroll", steps);
    if (steps >= 0) {
        std::printf("scroll: ended at %g (target %g)\n", pan.GetScrollPosition().x(),
                    kScrollTarget);
    }

    // The choice bar inside the top panel, rising from its bottom edge, clipped.
    RefPtr<ZvConfig> config(new ZvConfig(QString()));
    config->ApplyDefaults();
    QGraphicsWidget panel;
    panel.setGeometry(0, 0, options.view, kBarHeight);
    auto* bar = new QGraphicsWidget();
    bar->resize(options.view, kBarHeight);
    RefPtr<ZvPeekABooEffect> peek(new ZvPeekABooEffect(config));
    peek->Attach(bar, &panel, ZvPeekABooEffect::kBottom,
                 ZvPeekABooEffect::kInside | ZvPeekABooEffect::kClipped);
    // The effect is driven by level directly, without the lab clock, so each line shows a
    // placement and not a moment of an animation.
    for (const qreal level : {0.0, 0.5, 1.0}) {
        peek->SetLevel(level);
        std::printf("peekaboo: level %g y %g opacity %g\n", level, bar->y(), bar->opacity());
    }
    return 0;
}

// "--NAME NUMBER" pairs within their limits.
bool ReadNumbers(const std::vector<std::string>& args, KineticOptions& options) {
    struct Option {
        const char* name;
        double* value;
        double low;
        double high;
    };
    // Each row points into the caller's options, so an accepted number is stored directly and an
    // option not given keeps its default. Both limits are inclusive.
    const Option known[] = {
        {"--view", &options.view, 1, 100000},
        {"--content", &options.content, 1, 1000000},
        {"--velocity", &options.velocity, -1000, 1000},
        {"--frame", &options.frame, 1, 10000},
    };
    for (size_t i = 0; i < args.size(); i += 2) {
        const Option* option = nullptr;
        for (const Option& candidate : known) {
            if (args[i] == candidate.name) {
                option = &candidate;
            }
        }
        // Arguments are taken in pairs, so a name at the end of the list has no value and is
        // refused here, before args[i + 1] is read.
        if (option == nullptr || i + 1 >= args.size()) {
            std::fprintf(stderr, "zorvo-lab kinetic: unknown or incomplete option '%s'\n",
                         args[i].c_str());
            return false;
        }
        bool ok = false;
        const double value = QString::fromStdString(args[i + 1]).toDouble(&ok);
        // The finite test is needed besides the limits: NaN compares false with both and would
        // otherwise pass.
        if (!ok || !std::isfinite(value) || value < option->low || value > option->high) {
            std::fprintf(stderr, "zorvo-lab kinetic: %s takes a number from %g to %g, not '%s'\n",
                         option->name, option->low, option->high, args[i + 1].c_str());
            return false;
        }
        *option->value = value;
    }
    return true;
}

int RunKineticCommand(const std::vector<std::string>& args) {
    KineticOptions options;
    if (!ReadNumbers(args, options)) {
        return 2;
    }
    // Qt needs the application object before any widget is made. As a local here it also outlives
    // the widgets of RunKinetic.
    OffscreenApplication<QApplication> application;
    return RunKinetic(options);
}

}  // namespace

ZORVO_TOOL_COMMAND("kinetic", "[--view 480] [--content 1600] [--velocity 1.5] [--frame 16]",
                   "run the kinetic pan widget on a lab frame clock: a flick that stops at the "
                   "far end, a drag past the start that springs back, an eased scroll, and the "
                   "peek-a-boo placement of the choice bar; one line per step",
                   RunKineticCommand);

}  // namespace zorvo
