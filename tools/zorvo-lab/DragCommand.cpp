// zorvo-lab drag: the graphics widget adapter's drag gestures on an offscreen view with real
// timers, over a lab control that counts its touches. Prints the adapter's signals in order and
// what the control saw before and after the drag began.

#include <QApplication>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "LabPanelContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/context/Resource.h"
#include "ui/panel/Control.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/WidgetAdapter.h"

namespace zorvo {

namespace {

// The adapter, the scene, the view and the reported keyboard rectangle all share this size, so a
// point sent to the viewport is the same point in the adapter.
constexpr int kWidth = 480;
constexpr int kHeight = 240;
constexpr int kStepMs = 10;
constexpr int kHoldWaitMs = 600;

// The application context of the lab: a configuration with the built-in defaults, a desktop
// layout context, deferred calls on the event loop, and a count of keyboard resets.
class DragContext : public LabPanelContext {
public:
    // The file named here lies in a temporary folder made for the run, and the configuration
    // starts from its built-in defaults.
    explicit DragContext(const QString& configPath) : LabPanelContext(configPath) {
        config->ApplyDefaults();
        layout = new ZvLayoutContextDesktop();
    }
    void PostDeferred(const RefPtr<DispatchArg0<void>>& call) override {
        // The lambda's copy of the pointer keeps the call alive until the event loop runs it. Even
        // at 0 ms the call does not run inside PostDeferred, but on a later turn of the loop, such
        // as one that Wait runs.
        QTimer::singleShot(0, [call] { call->Invoke(); });
    }
    ZVRect GetKeyboardScreenRect(int /*area*/) override { return {0, 0, kWidth, kHeight}; }
    void ResetKeyboardUi() override { ++resets; }

    int resets = 0;
};

// Counts the control's touches before and after the drag began.
class TouchCounter : public IZvWidgetObserver {
public:
    void OnTouch(const RefPtr<ZvControl>& /*control*/, int type,
                 const ZvTouchInfo& /*info*/) override {
        // A touch is counted by the state of the flag when it arrives; the OnDragBegin handler in
        // RunDrag sets that flag. The up mark stays set once a touch-up was seen, on whichever
        // side of the drag it came.
        ++(dragging ? after : before);
        up = up || type == kTouchUp;
    }
    bool dragging = false;
    int before = 0;
    int after = 0;
    bool up = false;
};

// Runs a nested event loop for the given time, so timers, deferred calls and window events are
// handled meanwhile. A plain sleep would hold them all back and no hold could be recognized by a
// timer.
void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Finger {
public:
    // Events go to the viewport and not to the view, because a graphics view takes its mouse input
    // through that child widget.
    explicit Finger(QGraphicsView& view) : viewport(view.viewport()) {}
    void Press(int x, int y) {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
    }
    // Qt describes a move with no causing button and the left one held. A press names the left
    // button in both places, and a release names it as the cause but no longer as held.
    void Move(int x, int y) { Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x, y); }
    void Release(int x, int y) {
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }

private:
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y) {
        const QPointF local(x, y);
        const QPointF screen(viewport->mapToGlobal(QPoint(x, y)));
        QMouseEvent event(type, local, local, screen, button, held, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and its signals
        // are printed before the next gesture step.
        QApplication::sendEvent(viewport, &event);
    }
    QWidget* viewport;
};

void PrintInfo(const char* name, const ZvDragInfo& info) {
    std::printf("signal %s pos=%d,%d finished=%d direction=%d\n", name, int(info.pos.x()),
                int(info.pos.y()), info.finished ? 1 : 0, info.direction);
}

int RunDrag(const std::string& mode, const QString& configPath) {
    RefPtr<DragContext> context(new DragContext(configPath));
    RegisterGestureRecognizers(*context->GetConfig());

    QGraphicsScene scene(0, 0, kWidth, kHeight);
    RefPtr<ZvQGraphicsWidgetAdapter> adapter(new ZvQGraphicsWidgetAdapter());
    adapter->Resize(kWidth, kHeight);
    scene.addItem(adapter.Get());
    RefPtr<ZvControl> control(new ZvControl(context, adapter, 0));
    TouchCounter counter;
    control->AddObserver(&counter);
    // "none" is chosen here directly; the other two modes go through the adapter's own reading of
    // a configuration value.
    const int gestureMode =
        mode == "none"
            ? int(ZvQGraphicsWidgetAdapter::kNoGestureMode)
            : ZvQGraphicsWidgetAdapter::GestureModeFromConfig(QString::fromStdString(mode));
    adapter->SetGestureMode(gestureMode);

    // The handlers are connected before any input is sent, so the printed order covers the whole
    // gesture.
    ZvQGraphicsWidgetAdapter* source = adapter.Get();
    QObject::connect(source, &ZvQGraphicsWidgetAdapter::OnHold, [](QPointF pos) {
        std::printf("signal OnHold pos=%d,%d\n", int(pos.x()), int(pos.y()));
    });
    QObject::connect(source, &ZvQGraphicsWidgetAdapter::OnHoldCancel,
                     [] { std::printf("signal OnHoldCancel\n"); });
    QObject::connect(source, &ZvQGraphicsWidgetAdapter::OnDragBegin,
                     [&counter](const ZvDragInfo& info) {
                         // From here on TouchCounter adds to the second count, which is what
                         // splits the totals printed at the end.
                         counter.dragging = true;
                         PrintInfo("OnDragBegin", info);
                     });
    QObject::connect(source, &ZvQGraphicsWidgetAdapter::OnDrag,
                     [](const ZvDragInfo& info) { PrintInfo("OnDrag", info); });
    QObject::connect(source, &ZvQGraphicsWidgetAdapter::OnDragRelease,
                     [](const ZvDragInfo& info) { PrintInfo("OnDragRelease", info); });

    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    // With no frame, no scroll bars and this alignment, scene point 0,0 sits at the viewport's
    // corner. Centring or a scroll bar could shift the points that Finger sends.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(kWidth, kHeight);
    view.show();
    // Lets the loop handle the events that showing the view has queued before the first press.
    Wait(kStepMs);

    Finger finger(view);
    if (mode == "swipe") {
        // From the left edge over 420 of the 480 px, 20 px each 10 ms.
        int x = 20;
        finger.Press(x, 120);
        // Sends 21 moves, from x=40 to x=440, each after a wait, so the swipe lasts at least 210
        // ms and is released where it ended.
        while (x < 440) {
            Wait(kStepMs);
            x += 20;
            finger.Move(x, 120);
        }
        Wait(kStepMs);
        finger.Release(x, 120);
    } else {
        // A press held for 600 ms, then 40 px right in 4 px steps of 10 ms.
        int x = 100;
        finger.Press(x, 120);
        Wait(kHoldWaitMs);
        // The ten moves run from x=104 to x=140, and the release comes at 140.
        for (int step = 0; step < 10; ++step) {
            x += 4;
            finger.Move(x, 120);
            Wait(kStepMs);
        }
        finger.Release(x, 120);
    }
    // One more turn of the loop lets calls deferred by the release run before the counts are
    // printed.
    Wait(kStepMs);
    std::printf("control: %d touches before the drag, %d after, up=%d\n", counter.before,
                counter.after, counter.up ? 1 : 0);
    std::printf("keyboard ui resets: %d\n", context->resets);
    control->Close(true);
    // Removing the item takes it back from the scene, which would otherwise delete it in its
    // destructor while the adapter pointer still holds it.
    scene.removeItem(adapter.Get());
    return 0;
}

int RunDragCommand(const std::vector<std::string>& args) {
    std::string mode;
    for (size_t i = 0; i < args.size(); ++i) {
        // The last --mode wins, and a --mode without a value is reported as an unknown argument.
        // Wrong arguments give 2, a missing temporary folder gives 1.
        if (args[i] == "--mode" && i + 1 < args.size()) {
            mode = args[++i];
        } else {
            std::fprintf(stderr, "zorvo-lab drag: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (mode != "zorvo" && mode != "swipe" && mode != "none") {
        std::fprintf(stderr, "usage: zorvo-lab drag --mode zorvo|swipe|none\n");
        return 2;
    }
    // The application object must exist before any widget is made, and it outlives the folder and
    // everything in RunDrag.
    OffscreenApplication<QApplication> application;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "zorvo-lab drag: cannot make a temporary folder\n");
        return 1;
    }
    return RunDrag(mode, folder.filePath("config.txt"));
}

}  // namespace

ZORVO_TOOL_COMMAND("drag", "--mode zorvo|swipe|none",
                   "drag the graphics widget adapter on an offscreen view with real timers: a "
                   "hold then 40 px right (zorvo, none) or an edge swipe (swipe); print its "
                   "signals and the touches its control saw",
                   RunDragCommand);

}  // namespace zorvo
