// zorvo-lab tracers: the five finger-trace styles on a path tracer manager with a lab context,
// an image overlay and a stand-in keyboard control. Each style gets the first recorded trace of a
// word as touches at the recorded times on the lab clock, with the animation ticks they give;
// the frame before the touch up is painted over the keyboard and written to trace-STYLE.png.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SwipeTraces.h"
#include "LabPanelContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/panel/Control.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/PanelContext.h"
#include "ui/tracers/PathTracerImage.h"
#include "ui/tracers/PathTracerLine.h"
#include "ui/tracers/PathTracerManager.h"

namespace zorvo {

namespace {

constexpr int kScreenDpi = 160;
// In milliseconds: 10 hours times 3,600,000 gives 36,000,000.
constexpr int kLabStartMs = 36000000;  // 10:00 on the lab clock
// Taken from the tracer class, so the simulated ticks keep in step if its interval changes.
constexpr int kTickMs = ZvPathTracer::kAnimationIntervalMs;
const QColor kGround(0x20, 0x22, 0x28);
const QColor kKeyOutline(0x70, 0x76, 0x80);

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab tracers: %s\n", message.c_str());
    return 1;
}

class LabTraceContext : public LabPanelContext {
public:
    LabTraceContext(const QString& configPath, const QSize& screenSize)
        : LabPanelContext(configPath) {
        // Fills the settings before RunTracers reads the trace thickness and colour cycling from
        // them.
        config->ApplyDefaults();
        layout = DesktopLayout(screenSize.width(), screenSize.height(), kScreenDpi);
    }
    RefPtr<ZvControl> GetKeyboardControl(bool /*create*/) override {
        return RefPtr<ZvControl>(keyboard);
    }

    ZvControl* keyboard = nullptr;  // held by the command
};

// The overlay as an image: the tracers' repaints are counted, painting is the command's.
class ImageOverlay : public IZvOverlay, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    // Deletes the object itself, so an overlay has to be made with new and held by a RefPtr, as
    // RunTracers does.
    void DeleteThis() override { delete this; }
    QPoint GetPosition() override { return QPoint(0, 0); }
    ZVRect GetGeometry() override { return geometry; }
    void Update() override { ++updates; }
    void SetVisible(bool value) override { visible = value; }
    void SetGeometry(const ZVRect& rect) override { geometry = rect; }

    ZVRect geometry;
    int updates = 0;
    bool visible = false;
};

// On failure returns false with the reason in why; the image is created only after the file has
// passed its checks.
bool DrawKeyboard(const QString& path, double scale, QImage& out, std::string& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "cannot read " + path.toStdString();
        return false;
    }
    // Invalid JSON gives an empty object, whose width and height read as 0, so the size test below
    // also catches a broken file.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const int width = root.value("width").toInt();
    const int height = root.value("height").toInt();
    // The limits apply to the sizes in the file, before scaling: a width of 1000 at scale 2 passes
    // and gives an image 2000 pixels wide.
    if (width <= 0 || height <= 0 || width > 4000 || height > 4000) {
        why = path.toStdString() + " has no sensible width and height";
        return false;
    }
    out = QImage(static_cast<int>(width * scale), static_cast<int>(height * scale),
                 QImage::Format_ARGB32_Premultiplied);
    out.fill(kGround);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kKeyOutline, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const QJsonValue& value : root.value("keys").toArray()) {
        const QJsonObject key = value.toObject();
        const double w = key.value("w").toDouble() * scale;
        const double h = key.value("h").toDouble() * scale;
        const double cx = key.value("cx").toDouble() * scale;
        const double cy = key.value("cy").toDouble() * scale;
        // The file gives key centres, so half the size is taken off, and 2 pixels more on each
        // side. A key 100 wide centred at 50, at scale 1, runs from 2 to 98, which leaves 4 pixels
        // between touching keys. The margin does not grow with the scale.
        painter.drawRoundedRect(QRectF(cx - w / 2 + 2, cy - h / 2 + 2, w - 4, h - 4), 4, 4);
    }
    return true;
}

// Needs a trace with at least two samples: the first becomes the touch down and the last the touch
// up, before which the frame is painted. All styles share one manager, one clock and one random
// generator and run one after the other.
int RunTracers(const SwipeTrace& trace, const QImage& keyboard, double scale, const QDir& out,
               const QString& configPath) {
    RefPtr<LabTraceContext> context(new LabTraceContext(configPath, keyboard.size()));
    RefPtr<ZvControl> control(new ZvControl(context, ZvWidgetRef(), 0));
    context->keyboard = control.Get();
    RefPtr<ImageOverlay> overlay(new ImageOverlay());
    RefPtr<ZvPathTracerManager> manager(new ZvPathTracerManager(context, overlay));
    // Plain pointers for the loop below; ownership lies with the reference handed to
    // RegisterTracer.
    std::vector<ZvPathTracer*> tracers;
    const auto add = [&](ZvPathTracer* tracer) {
        tracers.push_back(tracer);
        manager->RegisterTracer(ZvPathTracerRef(tracer));
    };
    add(new ZvPathTracerLine("line"));
    add(new ZvPathTracerLine("pline"));
    add(new ZvPathTracerImage("stars", ZvPathTracerImage::kStars));
    add(new ZvPathTracerImage("circles", ZvPathTracerImage::kCircles));
    add(new ZvPathTracerImage("squares", ZvPathTracerImage::kSquares));
    manager->SetTraceVisible(true);

    int now = kLabStartMs;
    // The fixed seed gives the same random numbers in each run. The styles draw from one generator
    // in turn, so changing their order can change the pictures.
    std::minstd_rand chance(72);
    const RefPtr<ZvConfig> config = context->GetConfig();
    std::printf("trace \"%s\": %zu samples over %d ms at scale %g\n", trace.word.c_str(),
                trace.points.size(), trace.points.back().time, scale);
    for (ZvPathTracer* tracer : tracers) {
        const QString name = tracer->GetName();
        ZvTracePath* path = tracer->GetPath();
        // The path reads the variable now by reference, so the loop moves its time just by
        // assigning to it. Clock and chance must not be called after this function has returned.
        path->SetClock([&now] { return now; });
        // The mask keeps 31 bits, so the value is never negative as an int.
        path->SetChance([&chance] { return static_cast<int>(chance() & 0x7fffffff); });
        const int thickness = config->GetInt(QString("trace.%1.thickness").arg(name), 6);
        tracer->SetColorCycling(
            config->GetBool(QString("trace.%1.psychedelics").arg(name), false));
        // One setting serves both kinds of tracer: as the thickness of a line, or as the width and
        // height of an image.
        if (const auto line = tracer->QueryLineTracer()) {
            line->SetThickness(thickness);
        }
        if (const auto image = tracer->QueryImageTracer()) {
            image->SetImageSize(QSize(thickness, thickness));
        }
        manager->SetStyle(name);

        const int start = now;
        int nextTick = start + kTickMs;
        int ticks = 0;
        QImage frame;
        double paintMs = 0;
        const size_t count = trace.points.size();
        for (size_t i = 0; i < count; ++i) {
            const SwipePoint& point = trace.points[i];
            const int time = start + point.time;
            // The animation timer's ticks that fall before this sample.
            while (nextTick <= time) {
                // The clock shows the tick's own time while OnAnimTick runs, and is set to the
                // sample's time afterwards.
                now = nextTick;
                if (tracer->GetAnimationTimer().isActive()) {
                    tracer->OnAnimTick();
                    ++ticks;
                }
                // Advances even when the timer is not active, so the ticks stay on a fixed grid
                // counted from the start of the style.
                nextTick += kTickMs;
            }
            now = time;
            // 0 for the first sample, 2 for the last and 1 between them: three samples give 0, 1,
            // 2.
            const int type = i == 0 ? 0 : (i + 1 == count ? 2 : 1);
            if (type == 2) {
                // A fresh copy for each style, so that no trace is painted over an earlier one.
                // The painter ends with this block, before the frame is saved.
                frame = keyboard.copy();
                QPainter painter(&frame);
                QElapsedTimer timer;
                timer.start();
                tracer->Paint(&painter);
                paintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            }
            ZvTouchInfo touch;
            // Touches take whole pixels and the fraction is cut off: 100.7 at scale 2 becomes 201.
            touch.x = static_cast<int>(point.x * scale);
            touch.y = static_cast<int>(point.y * scale);
            touch.time = time;
            touch.sequence = static_cast<int>(i);
            manager->OnTouch(control.Get(), type, &touch);
        }
        // Read before Clear below, while the path still holds this trace.
        const int points = path->GetPointCount();
        const int length = path->GetLength();
        const QString file = out.filePath(QString("trace-%1.png").arg(name));
        if (frame.isNull() || !frame.save(file)) {
            manager->Shutdown();
            return Fail("cannot write " + file.toStdString());
        }
        std::printf("%-8s %-17s points %3d  length %4d px  ticks %3d  paint %.2f ms  -> %s\n",
                    name.toStdString().c_str(), tracer->GetDisplayName().toStdString().c_str(),
                    points, length, ticks, paintMs, file.toStdString().c_str());
        tracer->Clear();
        // Puts a second of lab time between the last touch of this style and the start of the
        // next.
        now += 1000;
    }
    std::printf("overlay repaints: %d\n", overlay->updates);
    manager->Shutdown();
    // The control is declared after the context and goes first, so the plain pointer is cleared
    // before it could dangle.
    context->keyboard = nullptr;
    return 0;
}

// Unknown or absent arguments return 2; a scale out of range and all later failures return 1
// through Fail.
int RunTracersCommand(const std::vector<std::string>& args) {
    QString swipes;
    QString word = "participate";
    QString outDir;
    double scale = 2;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--swipes" && i + 1 < args.size()) {
            swipes = QString::fromLocal8Bit(args[++i].c_str());
        } else if (args[i] == "--word" && i + 1 < args.size()) {
            word = QString::fromLocal8Bit(args[++i].c_str());
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            outDir = QString::fromLocal8Bit(args[++i].c_str());
        } else if (args[i] == "--scale" && i + 1 < args.size()) {
            bool ok = false;
            scale = QString::fromStdString(args[++i]).toDouble(&ok);
            // Written as a negated range so that "nan" is refused as well, since every comparison
            // with it is false.
            if (!ok || !(scale >= 0.25 && scale <= 8)) {
                return Fail("--scale takes a number from 0.25 to 8");
            }
        } else {
            std::fprintf(stderr, "zorvo-lab tracers: unknown argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (swipes.isEmpty() || outDir.isEmpty()) {
        std::fprintf(stderr,
                     "usage: zorvo-lab tracers --swipes FILE [--word W] --out DIR [--scale S]\n");
        return 2;
    }
    // Created once the arguments are accepted, and alive until the objects of RunTracers are gone.
    OffscreenApplication<QApplication> application;

    SwipeTraceReader reader;
    if (!reader.Open(swipes)) {
        return Fail("cannot read " + swipes.toStdString());
    }
    SwipeTrace trace;
    bool found = false;
    std::string why;
    // Lines that are no valid trace are passed over without a message. Each call fills the same
    // trace, and the break leaves the match in it.
    for (SwipeTraceReader::Result result = reader.Next(trace, why);
         result != SwipeTraceReader::kEnd; result = reader.Next(trace, why)) {
        if (result == SwipeTraceReader::kTrace && trace.word == word.toStdString() &&
            trace.points.size() >= 2) {
            found = true;
            break;
        }
    }
    if (!found) {
        return Fail("no trace of \"" + word.toStdString() + "\" with two samples in " +
                    swipes.toStdString());
    }
    QImage keyboard;
    // The layout must lie beside the swipe file under this fixed name.
    const QString layout = QFileInfo(swipes).dir().filePath("keyboard.json");
    if (!DrawKeyboard(layout, scale, keyboard, why)) {
        return Fail(why);
    }
    QDir out(outDir);
    // Creates the output folder itself with any parents it lacks, and succeeds when it already
    // exists.
    if (!out.mkpath(".")) {
        return Fail("cannot make " + outDir.toStdString());
    }
    // Saved before the tracers run, so an output folder that cannot be written to ends the command
    // early.
    if (!keyboard.save(out.filePath("keyboard.png"))) {
        return Fail("cannot write keyboard.png");
    }
    std::printf("keyboard: %d x %d -> %s\n", keyboard.width(), keyboard.height(),
                out.filePath("keyboard.png").toStdString().c_str());
    QTemporaryDir folder;  // the lab configuration, never saved
    if (!folder.isValid()) {
        return Fail("cannot make a temporary folder");
    }
    // The temporary folder is removed when this function returns, after RunTracers has finished
    // with the configuration path.
    return RunTracers(trace, keyboard, scale, out, folder.filePath("config.txt"));
}

}  // namespace

ZORVO_TOOL_COMMAND("tracers", "--swipes FILE [--word W] --out DIR [--scale S]",
                   "draw the first recorded trace of W with the five finger-trace styles over "
                   "the swipe keyboard into DIR (keyboard.png, trace-STYLE.png) and print their "
                   "points, lengths and paint times",
                   RunTracersCommand);

}  // namespace zorvo
