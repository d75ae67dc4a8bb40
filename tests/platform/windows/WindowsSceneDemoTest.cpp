// The windows around the keyboard together, as a person sees them: a scene-window adapter
// hosting an engine-drawn control at layer 2 of an 854 x 480 plain window, and the trace overlay
// above it drawing a line from touches pressed through it. With ZORVO_SCREENSHOT_DIR set it
// writes DIR/overlay-0.png and DIR/overlay-90.png.
#include <gmock/gmock.h>

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <string>

#include "WindowsTestSupport.h"
#include "platform/sdk/touch/MWindow.h"
#include "platform/windows/LayoutContextOrila.h"
#include "platform/windows/Overlay.h"
#include "platform/windows/RegionTracker.h"
#include "platform/windows/SceneWindowAdapter.h"
#include "support/platform/TestAppContext.h"
#include "support/ui/EventLoop.h"
#include "ui/graphics/ControlPainter.h"
#include "ui/panel/Control.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace {

using zorvo::test::platform::TestAppContext;

constexpr int kColumns = 10;
constexpr int kRows = 3;
const char* const kLabels = "QWERTYUIOPASDFGHJKLZXCVBNM,.?!";
constexpr unsigned int kCellColor = 0xff3a4660;
constexpr unsigned int kOtherCellColor = 0xff2c3548;
constexpr unsigned int kFrameColor = 0xffd0d4dc;

// A labelled grid, drawn through the control's surface of the paint.
class GridPainter : public IZvControlPainter, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void Paint(const RefPtr<ZvDrawContext>& surface, const QRect& rect) override {
        const int cellWidth = rect.width() / kColumns;
        const int cellHeight = rect.height() / kRows;
        QFont font;
        font.setPixelSize(cellHeight / 3);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const ZVRect cell{rect.x() + column * cellWidth, rect.y() + row * cellHeight,
                                  rect.x() + (column + 1) * cellWidth,
                                  rect.y() + (row + 1) * cellHeight};
                surface->FillRect(cell, (row + column) % 2 ? kOtherCellColor : kCellColor);
                surface->DrawFrame(cell, kFrameColor, 2);
                QPainter* painter = surface->GetPainter();
                painter->setFont(font);
                painter->setPen(QColor(kFrameColor));
                painter->drawText(QRect(cell.left, cell.top, cellWidth, cellHeight),
                                  Qt::AlignCenter,
                                  QString(QChar(kLabels[row * kColumns + column])));
            }
        }
    }
};

// Passes the keyboard control's touches to the manager the context answers.
class TraceFeeder : public IZvWidgetObserver {
public:
    explicit TraceFeeder(TestAppContext& context) : context(context) {}
    void OnTouch(const RefPtr<ZvControl>& control, int type, const ZvTouchInfo& info) override {
        if (const RefPtr<ZvPathTracerManager> manager = context.GetPathTracerManager()) {
            ZvTouchInfo touch = info;
            manager->OnTouch(control.Get(), type, &touch);
        }
        touches.push_back(type);
    }
    TestAppContext& context;
    std::vector<int> touches;
};

QString ScreenshotDir() {
    return qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
}

TEST(WindowsSceneDemo, TheOverlayTracesAboveAnEngineDrawnControlInBothOrientations) {
    const struct {
        const char* file;
        M::OrientationAngle angle;
        QSize window;
    } rows[] = {
        {"overlay-0.png", M::Angle0, {854, 480}},
        {"overlay-90.png", M::Angle90, {480, 854}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::printf("--- %s: angle %d, window %dx%d\n", row.file, int(row.angle),
                    row.window.width(), row.window.height());
        MWindow window;
        window.setOrientationAngle(row.angle);
        window.resize(row.window);
        window.show();
        zorvo::SpinPastPostedEvents();

        RefPtr<TestAppContext> context(new TestAppContext);
        context->keyboardZValue = 10;
        context->layoutContext = new ZvLayoutContextOrila(&window, nullptr);

        RegionTracker& tracker = RegionTracker::instance();
        QObject printer;
        QObject::connect(
            &tracker, &RegionTracker::regionChanged, &printer, [](const QRegion& region) {
                const QRect box = region.boundingRect();
                std::printf("region: %d,%d %dx%d\n", box.x(), box.y(), box.width(), box.height());
            });

        // The control's window in the lower part of the scene, at layer 2.
        auto* adapter = new ZvMSceneWindowAdapter;
        RefPtr<ZvControl> control(new ZvControl(ZvPanelContextRef(context.Get()),
                                                ZvWidgetRef(adapter), 1,
                                                ZvControlPainterRef(new GridPainter)));
        context->keyboardControl = control.Get();
        TraceFeeder feeder(*context);
        control->AddObserver(&feeder);
        adapter->setZValue(context->GetZValue(2));
        control->SetGeometry({0, 200, 854, 480});
        window.scene()->addItem(adapter);
        control->SetVisible(true);
        tracker.addRegion(adapter);

        // The overlay over the whole scene, with the line style.
        RefPtr<ZvOverlayOrila> overlay(new ZvOverlayOrila(context));
        context->tracerManager =
            new ZvPathTracerManager(ZvPanelContextRef(context.Get()), ZvOverlayRef(overlay.Get()));
        context->tracerManager->RegisterTracer(ZvPathTracerRef(new ZvPathTracerLine("line")));
        context->tracerManager->SetTraceVisible(true);
        zorvo::SpinPastPostedEvents();

        // A finger drawn across the grid, pressed through the overlay.
        QWidget* viewport = window.viewport();
        // Shorter than the tracer's 500 px, so that the whole of it shows.
        const QPointF stroke[] = {{120, 250}, {220, 320}, {320, 280}, {420, 350}, {500, 300}};
        zorvo::test::Press(viewport, window.mapFromScene(stroke[0]));
        for (const QPointF& point : stroke) {
            zorvo::test::Drag(viewport, window.mapFromScene(point));
        }
        zorvo::test::Release(viewport, window.mapFromScene(stroke[4]));
        ASSERT_FALSE(feeder.touches.empty());
        EXPECT_EQ(feeder.touches.front(), 0);
        EXPECT_EQ(feeder.touches.back(), 2);
        std::printf("press through the overlay reached the control: %zu touches, first down\n",
                    feeder.touches.size());

        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shot.size(), row.window);
        // Probes in scene terms, found in the turned picture through the view.
        const auto at = [&](const QPointF& scenePoint) {
            return shot.pixel(window.mapFromScene(scenePoint));
        };
        // Grid cells and a frame line away from the stroke, the trace over the grid, the empty
        // scene above the control.
        EXPECT_EQ(at({42, 460}) & 0xffffff, kCellColor & 0xffffff);
        EXPECT_EQ(at({120, 460}) & 0xffffff, kOtherCellColor & 0xffffff);
        EXPECT_EQ(at({180, 360}) & 0xffffff, kOtherCellColor & 0xffffff);
        EXPECT_EQ(at({85, 300}) & 0xffffff, kFrameColor & 0xffffff);
        for (const QPointF& onPath : {QPointF(200, 306), QPointF(370, 315)}) {
            SCOPED_TRACE(onPath.x());
            const QRgb trace = at(onPath);
            EXPECT_GT(qBlue(trace), 180);
            EXPECT_GT(qGreen(trace), 150);
            EXPECT_LT(qRed(trace), 120);
        }
        EXPECT_EQ(at({170, 100}) & 0xffffff, QColor(Qt::white).rgb() & 0xffffff);

        if (!ScreenshotDir().isEmpty()) {
            QDir().mkpath(ScreenshotDir());
            const QString path = QDir(ScreenshotDir()).filePath(QString::fromLatin1(row.file));
            ASSERT_TRUE(shot.save(path));
            std::printf("screenshot: %s\n", qPrintable(path));
        }

        control->RemoveObserver(&feeder);
        context->keyboardControl = nullptr;
        context->ReleaseTracerManager();
        overlay.Release();
        control.Release();  // the adapter goes with its last reference
        RegionTracker::destroyInstance();
        context.Release();
    }
}

}  // namespace
