/*
 * Pins down how ZvOverlayOrila behaves in a QGraphicsScene: the layer and area it takes, when it
 * paints a trace, how input goes through it, and what is left of it once its scene is gone. The
 * fixture sets up a window and a context first; a test then calls MakeOverlay, and the paint test
 * adds a tracer manager on top. The context holds the manager and the manager is given the
 * overlay, so teardown runs manager, overlay, context. Results are read from the scene item or
 * from the pixels of a rendered image.
 */
#include <gmock/gmock.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTouchEvent>

#include <array>
#include <functional>
#include <memory>

#include "WindowsTestSupport.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/windows/LayoutContextOrila.h"
#include "platform/windows/Overlay.h"
#include "platform/windows/SceneWindowAdapter.h"
#include "support/platform/TestAppContext.h"
#include "support/ui/EventLoop.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using testing::ElementsAre;
using zorvo::test::RecordingControl;
using zorvo::test::platform::TestAppContext;

// The overlay is expected 4 above this value, so at z 104.
constexpr int kKeyboardZ = 100;

// An array compares with == and prints its values when an expectation fails, so one check covers
// the four edges.
std::array<int, 4> Edges(const ZVRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

ZvTouchInfo Touch(int x, int y, int time, int sequence) {
    ZvTouchInfo touch;
    touch.x = x;
    touch.y = y;
    touch.time = time;
    touch.sequence = sequence;
    return touch;
}

// A plain window of 854 x 480 with its layout context, and a context whose keyboard sits at z
// 100; the overlay is made by each test.
class OverlayTest : public testing::Test {
protected:
    // The layout context is given a plain pointer to the window, which therefore has to be alive
    // for as long as the context may use it.
    OverlayTest() : context(new TestAppContext) {
        window.resize(854, 480);
        context->keyboardZValue = kKeyboardZ;
        context->layoutContext = new ZvLayoutContextOrila(&window, nullptr);
    }
    ~OverlayTest() override {
        // The manager was handed counted references to the context and the overlay, while the
        // context holds the manager. Letting the manager go first keeps such a ring from holding
        // the objects alive.
        context->ReleaseTracerManager();
        overlay.Release();
        context.Release();
    }

    // Scene and geometry are taken up at construction, so a test sets the orientation or clears
    // the layout context before it calls this.
    void MakeOverlay() { overlay = new ZvOverlayOrila(context); }
    // A manager over the overlay with the line style current.
    RefPtr<ZvPathTracerManager> MakeManager() {
        // Needs MakeOverlay first, because the manager is built around the current overlay. The
        // trace stays hidden until the test calls SetTraceVisible(true).
        context->tracerManager =
            new ZvPathTracerManager(ZvPanelContextRef(context.Get()), ZvOverlayRef(overlay.Get()));
        context->tracerManager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerLine("line")));
        return context->tracerManager;
    }
    // The scene as drawn, on transparent pixels.
    QImage Render() {
        QImage image(854, 480, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without the fill, counting painted pixels would
        // mean nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Source and target rectangles are equal, so scene point (200, 100) lands on pixel (200,
        // 100).
        window.scene()->render(&painter, QRectF(0, 0, 854, 480), QRectF(0, 0, 854, 480));
        return image;
    }
    static int PaintedPixels(const QImage& image) {
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The comparison adds 1 for a pixel with any alpha at all, so even a faint
                // antialiased edge counts as painted.
                painted += qAlpha(image.pixel(x, y)) != 0;
            }
        }
        return painted;
    }

    // Declared first and so destroyed last, after the references that may still lead to it.
    MWindow window;
    RefPtr<TestAppContext> context;
    RefPtr<ZvOverlayOrila> overlay;
};

// A quarter turn swaps the visible size: at Angle90 the 854 x 480 window must give an overlay 480
// wide and 854 high.
TEST_F(OverlayTest, ItCoversTheVisibleSceneAtTheTraceLayer) {
    const struct {
        M::OrientationAngle angle;
        std::array<int, 4> geometry;
    } rows[] = {
        {M::Angle0, {0, 0, 854, 480}},
        {M::Angle90, {0, 0, 480, 854}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        window.setOrientationAngle(row.angle);
        MakeOverlay();
        ZvOverlayWindowOrila* surface = overlay->GetWindow();
        EXPECT_EQ(Edges(overlay->GetGeometry()), row.geometry);
        EXPECT_EQ(overlay->GetPosition(), QPoint(0, 0));
        EXPECT_EQ(surface->zValue(), kKeyboardZ + 4);
        EXPECT_EQ(surface->scene(), window.scene());
        EXPECT_EQ(surface->sceneWindowState(), MSceneWindow::Appeared);
        EXPECT_TRUE(surface->isVisible());
        EXPECT_TRUE(surface->isManagedManually());
        EXPECT_EQ(surface->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(surface->preferredSize(),
                  QSizeF(row.geometry[2] - row.geometry[0], row.geometry[3] - row.geometry[1]));
        // A panel would have activation and focus of its own in the scene; an overlay that is
        // neither a panel nor focusable leaves both to the windows below.
        EXPECT_FALSE(surface->flags() & QGraphicsItem::ItemIsPanel);
        EXPECT_EQ(surface->focusPolicy(), Qt::NoFocus);
        // Dropping the last reference must also take the item out of the scene, or the next row
        // would start with two overlays.
        overlay.Release();
        EXPECT_TRUE(window.scene()->items().isEmpty());
    }
}

// The layer is worked out afresh from the context's keyboard z, downwards as well as upwards: 200
// gives 204, then 50 gives 54. Hiding does it too, as the last step shows with 7 giving 11.
TEST_F(OverlayTest, EverySetVisibleLiftsItToTheTraceLayerAgain) {
    MakeOverlay();
    const struct {
        bool visible;
        int keyboardZ;
    } steps[] = {{false, 100}, {true, 200}, {true, 50}, {false, 7}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keyboardZ);
        context->keyboardZValue = step.keyboardZ;
        overlay->SetVisible(step.visible);
        EXPECT_EQ(overlay->GetWindow()->isVisible(), step.visible);
        EXPECT_EQ(overlay->GetWindow()->zValue(), step.keyboardZ + 4);
    }
}

TEST_F(OverlayTest, GeometryAndPositionFollowSetGeometry) {
    MakeOverlay();
    // The four numbers are edges, not a size: this is an area of 300 x 200 whose top left corner
    // becomes the position.
    overlay->SetGeometry({10, 20, 310, 220});
    EXPECT_EQ(Edges(overlay->GetGeometry()), (std::array<int, 4>{10, 20, 310, 220}));
    EXPECT_EQ(overlay->GetPosition(), QPoint(10, 20));
}

TEST_F(OverlayTest, WithoutAPlainWindowItIsMadeButNotShown) {
    context->layoutContext = ZvLayoutContextRef();
    MakeOverlay();
    EXPECT_EQ(Edges(overlay->GetGeometry()), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(overlay->GetWindow()->scene(), nullptr);
    // Nothing is expected of these two calls except that they return without a scene to work on.
    overlay->SetVisible(true);
    overlay->Update();
}

// The paint asks the context for the manager each time; only a visible trace of a current
// tracer draws.
TEST_F(OverlayTest, ItPaintsOnlyAVisibleTraceOfACurrentTracer) {
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool painted;
    } rows[] = {
        {"no manager", [] {}, false},
        {"trace hidden", [this] { MakeManager(); }, false},
        {"no current tracer",
         [this] {
             // No tracer is registered as "unknown", so choosing that style leaves the manager
             // without a current one although the trace is visible.
             MakeManager()->SetTraceVisible(true);
             context->tracerManager->SetStyle("unknown");
         },
         false},
        {"a visible line", [this] { MakeManager()->SetTraceVisible(true); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeOverlay();
        // Runs after MakeOverlay because MakeManager passes the overlay on.
        row.setUp();
        // A path is there whenever a tracer is: what draws it is the state of the manager.
        if (context->tracerManager) {
            // Looked up by name, so the line is found and gets its points even in the row where it
            // is not current.
            const ZvPathTracerRef line = context->tracerManager->GetTracer("line");
            line->AddPoint(Touch(100, 100, 1000, 0));
            line->AddPoint(Touch(300, 100, 1050, 1));
        }
        const QImage image = Render();
        if (row.painted) {
            // Halfway between the two points at x 100 and 300. The colour check asks for a line
            // more blue than red, and the pixel 40 below must stay clear, so a flooded surface
            // would fail.
            const QRgb onPath = image.pixel(200, 100);
            EXPECT_GT(qAlpha(onPath), 0);
            EXPECT_GT(qBlue(onPath), qRed(onPath));
            EXPECT_EQ(qAlpha(image.pixel(200, 140)), 0);
        } else {
            EXPECT_EQ(PaintedPixels(image), 0);
        }
        // The next row must start without a manager, and this one has a reference to the overlay
        // released below.
        context->ReleaseTracerManager();
        overlay.Release();
    }
}

TEST_F(OverlayTest, ATouchBeginIsIgnoredAndNotHandled) {
    MakeOverlay();
    QTouchEvent::TouchPoint point(0);
    point.setState(Qt::TouchPointPressed);
    QTouchEvent begin(QEvent::TouchBegin, zorvo::test::TouchScreen(), Qt::NoModifier,
                      Qt::TouchPointPressed, {point});
    // Starting from accepted makes the last check meaningful: the flag can be false only if
    // delivery cleared it. Qt offers an ignored TouchBegin to the items underneath.
    begin.accept();
    EXPECT_FALSE(window.scene()->sendEvent(overlay->GetWindow(), &begin));
    EXPECT_FALSE(begin.isAccepted());
}

// A control's window at layer 2 under the overlay: presses and touches where the overlay covers
// it reach it.
TEST_F(OverlayTest, PressesAndTouchesPassThroughToTheWindowBelow) {
    const struct {
        const char* name;
        bool touchMode;
    } rows[] = {{"mouse", false}, {"touch", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeOverlay();
        RefPtr<ZvMSceneWindowAdapter> below(new ZvMSceneWindowAdapter);
        RecordingControl control(below.Get());
        below->SetTouchMode(row.touchMode);
        // The lower half of the window. Its top edge is at 240, so the press at (100, 300) reaches
        // the control as 100,60 and the release at (120, 310) as 120,70.
        below->SetGeometry({0, 240, 854, 480});
        below->setZValue(context->GetZValue(2));
        below->appear(window.scene());
        QWidget* viewport = window.viewport();
        if (row.touchMode) {
            zorvo::test::SendTouch(viewport, QEvent::TouchBegin, QPoint(100, 300));
            zorvo::test::SendTouch(viewport, QEvent::TouchEnd, QPoint(120, 310));
        } else {
            zorvo::test::Press(viewport, QPoint(100, 300));
            zorvo::test::Release(viewport, QPoint(120, 310));
        }
        EXPECT_THAT(control.Touches(), ElementsAre("down 100,60", "up 120,70"));
        // Guards the meaning of the row: had the overlay been below, the input would have reached
        // the control without passing through anything.
        ASSERT_GT(overlay->GetWindow()->zValue(), below->zValue());
        overlay.Release();
        window.scene()->removeItem(below.Get());
    }
}

// The plain window's scene deletes its items with it: an overlay that outlives them does
// nothing, and goes without touching its window again.
TEST(OverlayLifetimeTest, AnOverlayWhoseWindowTheSceneDeletedDoesNothing) {
    RefPtr<TestAppContext> context(new TestAppContext);
    auto window = std::make_unique<MWindow>();
    window->resize(854, 480);
    context->layoutContext = new ZvLayoutContextOrila(window.get(), nullptr);
    RefPtr<ZvOverlayOrila> overlay(new ZvOverlayOrila(context));
    ASSERT_EQ(overlay->GetWindow()->scene(), window->scene());
    // Deletes the scene and the overlay's item in it while the test still holds its reference to
    // the overlay.
    window.reset();
    EXPECT_EQ(overlay->GetWindow(), nullptr);
    overlay->SetVisible(true);
    overlay->SetGeometry({0, 0, 10, 10});
    overlay->Update();
    // The SetGeometry above was dropped, not remembered: the answer is zeros and not 0, 0, 10, 10.
    EXPECT_EQ(Edges(overlay->GetGeometry()), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(overlay->GetPosition(), QPoint(0, 0));
    overlay.Release();
    context.Release();
}

}  // namespace
