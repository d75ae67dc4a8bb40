// "effects": the toggle, warning and pan effects, the press button and the language toast on an
// offscreen scene, each shown at a few moments of its animation on one sheet, with its figures.
#include <QAnimationDriver>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsColorizeEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "LabPanelContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "platform/dialogs/PanNotification.h"
#include "ui/config/Config.h"
#include "ui/effects/PanEffect.h"
#include "ui/effects/ToggleEffect.h"
#include "ui/effects/WarnEffect.h"
#include "ui/panel/ButtWidget.h"
#include "ui/panel/PanelContext.h"

namespace zorvo {

namespace {

// The sheet must hold the furthest picture drawn below. The second toast covers x 10 to 630 and y
// 360 to 430, so a new row or a wider picture needs larger numbers here.
constexpr int kSheetWidth = 640;
constexpr int kSheetHeight = 440;
// Fills the sheet and also backs the scene, so a snapped rectangle blends into the sheet and only
// the drawn items stand out.
const QColor kSheetColor(128, 128, 128);

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab effects: %s\n", message.c_str());
    return 1;
}

// The animations advance only when the lab says so.
class LabClock : public QAnimationDriver {
public:
    // Qt asks the installed driver for the time of its animations, so the clock has to exist
    // before the first animation starts and outlive the last one.
    LabClock() { install(); }
    ~LabClock() override { uninstall(); }
    // Time is counted from the driver's last start, not from the construction of the clock, so an
    // animation begun in a later section does not inherit the time that earlier sections used up.
    qint64 elapsed() const override { return now - startedAt; }
    void Advance(int ms) {
        // Animations join the running set through queued calls to the animation timers, the
        // second posted by the first.
        for (int pass = 0; pass < 2; ++pass) {
            // With no receiver named, this delivers the waiting queued calls for every object of
            // the thread and leaves other kinds of events queued. Without it an animation started
            // just before would not yet be running, and the step would pass it by.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        // The time moves even while no animation runs. Right after a start elapsed() is 0, so
        // Advance(0) only lets the animation join the running set, which is how the first picture
        // of a row shows its beginning.
        now += ms;
        if (isRunning() && elapsed() > 0) {
            advanceAnimation(elapsed());
        }
    }

protected:
    // The base time is taken before the base class reports the start, so whoever reacts to that
    // already reads an elapsed time of 0.
    void start() override {
        startedAt = now;
        QAnimationDriver::start();
    }

private:
    // Virtual milliseconds, moved by Advance alone; real time has no influence on the pictures or
    // figures.
    qint64 now = 0;
    qint64 startedAt = 0;
};

// Renders the scene's source rectangle into the sheet's target rectangle.
void Snap(QGraphicsScene& scene, QImage& sheet, const QRectF& source, const QRectF& target) {
    // A painter lives for one picture only, because an image takes one active painter at a time.
    // The render keeps the aspect ratio by default, so a target of other proportions than the
    // source would not be filled.
    QPainter painter(&sheet);
    scene.render(&painter, target, source);
}

// The y given is the baseline of the text, not its top: a label at 14 stands just above pictures
// that begin at 20.
void Label(QImage& sheet, int x, int y, const QString& text) {
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(x, y, text);
}

// The sections share one scene and snap the same corner at its origin. Each therefore deletes its
// item before the next adds one, or the old item would show in later pictures. The clock is the
// first local, so it is destroyed after everything that may still animate.
int RunEffects(const QString& out, const QString& configPath) {
    LabClock clock;
    QImage sheet(kSheetWidth, kSheetHeight, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels, so the fill has to come before any label or picture.
    sheet.fill(kSheetColor);
    QGraphicsScene scene(0, 0, 600, 300);
    scene.setBackgroundBrush(kSheetColor);

    // Toggle: a white square whose opacity is the level, 60 ms in and 350 ms back.
    auto* square = new QGraphicsWidget();
    square->setGeometry(0, 0, 40, 40);
    square->setAutoFillBackground(true);
    QPalette palette = square->palette();
    palette.setColor(QPalette::Window, Qt::white);
    square->setPalette(palette);
    scene.addItem(square);
    RefPtr<ZvToggleEffect> toggle = new ZvToggleEffect(square, "opacity");
    toggle->SetDurations(60, 350);
    toggle->SetEasingCurves(QEasingCurve::Linear, QEasingCurve::OutCubic);
    toggle->SetValues(0.0, 1.0);
    toggle->SetFirst();
    toggle->ToggleToSecond();
    Label(sheet, 10, 14, QStringLiteral("toggle 60/350 ms: 0, 30, 60 ms, back 175, 350 ms"));
    std::string toggleLine = "toggle 60/350 levels";
    // The entries are steps, not moments: 0, 30, 30 stand for 0, 30 and 60 ms. The -1 turns the
    // effect round without a picture or a column, and 175, 175 then count from that turn. Six
    // entries thus give five pictures.
    const int toggleSteps[] = {0, 30, 30, -1, 175, 175};
    int column = 0;
    for (int step : toggleSteps) {
        if (step < 0) {
            toggle->ToggleToFirst();
            continue;
        }
        clock.Advance(step);
        Snap(scene, sheet, QRectF(0, 0, 40, 40), QRectF(10 + column * 50, 20, 40, 40));
        char text[32];
        std::snprintf(text, sizeof text, " %.2f", square->opacity());
        toggleLine += text;
        ++column;
    }
    std::printf("%s\n", toggleLine.c_str());
    delete square;
    toggle.Release();

    // Warning flash on a light grey square, red: the colourise tint shows on grey, not on white.
    RefPtr<ZvConfig> config = new ZvConfig(configPath);
    // Set before the effect is built on this configuration, so the colour is there whenever the
    // effect reads it.
    config->SetValue(QStringLiteral("effect.warn.color"), QStringLiteral("#ff0000"));
    auto* flashed = scene.addRect(0, 0, 40, 40, QPen(Qt::NoPen), QBrush(QColor(200, 200, 200)));
    RefPtr<ZvWarnEffect> warn = new ZvWarnEffect(flashed, config);
    warn->Start();
    Label(sheet, 10, 84, QStringLiteral("warning flash: 0, 62, 125, 250 ms"));
    // Steps again, summed in "at": 0, 62, 125 and 250 ms.
    const int flashSteps[] = {0, 62, 63, 125};
    column = 0;
    qreal peak = 0;
    int peakAt = 0;
    int at = 0;
    for (int step : flashSteps) {
        clock.Advance(step);
        at += step;
        // Asked anew at each step, since the item's effect may come and go with the flash. The
        // cast gives null for no effect or one of another type, and such a moment leaves the peak
        // alone.
        auto* colorize = qobject_cast<QGraphicsColorizeEffect*>(flashed->graphicsEffect());
        // The peak is the highest of the four sampled moments, not of the whole curve. The strict
        // comparison keeps the earliest moment when two are equal.
        if (colorize && colorize->strength() > peak) {
            peak = colorize->strength();
            peakAt = at;
        }
        Snap(scene, sheet, QRectF(0, 0, 40, 40), QRectF(10 + column * 50, 90, 40, 40));
        ++column;
    }
    std::printf("warn peak %.2f at %d ms, %s\n", peak, peakAt,
                flashed->graphicsEffect() ? "effect left after" : "no effect after");
    delete flashed;
    warn.Release();

    // Pan: a 480 px keyboard dragged 0, 120 and 240 px to the right, drawn at a third.
    auto* keyboard = new QGraphicsWidget();
    keyboard->setGeometry(0, 0, 480, 90);
    keyboard->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, QColor(30, 60, 160));
    keyboard->setPalette(palette);
    scene.addItem(keyboard);
    RefPtr<ZvPanEffect> pan = new ZvPanEffect(keyboard, RefPtr<ZvConfig>());
    Label(sheet, 10, 154, QStringLiteral("pan effect: 0, 120, 240 px of 480 (a third of size)"));
    const int panSteps[] = {0, 120, 120};
    column = 0;
    std::string panLine;
    for (int step : panSteps) {
        // Each drag adds to the one before, and the picture follows at once without moving the
        // clock, so it shows the direct answer to the drag.
        pan->DragBy(QPointF(step, 0));
        // The source is 720 wide because the 480 px keyboard ends 240 px to the right. 720x90 into
        // 240x30 is a third both ways, and rows 34 apart leave 4 px between pictures.
        Snap(scene, sheet, QRectF(0, 0, 720, 90), QRectF(10, 160 + column * 34, 240, 30));
        char text[64];
        std::snprintf(text, sizeof text, "pan %d/480 opacity %.2f\n", int(keyboard->pos().x()),
                      keyboard->opacity());
        panLine += text;
        ++column;
    }
    std::printf("%s", panLine.c_str());
    pan.Release();
    delete keyboard;

    // The press button with the default background, released and held; of the application
    // context it asks a configuration and nothing else.
    RefPtr<LabPanelContext> context = new LabPanelContext(configPath);
    auto* button = new ZvButtWidget(context.Get(), QString());
    button->SetDrawCallback(new FuncDispatchArg1<void, ZvWidget::DrawInfo&>(
        &ZvWidget::DrawDefaultBackground));
    button->setGeometry(0, 0, 40, 40);
    scene.addItem(button);
    Label(sheet, 300, 154, QStringLiteral("button released, held"));
    Snap(scene, sheet, QRectF(0, 0, 40, 40), QRectF(300, 160, 40, 40));
    ZvTouchEventHandlerMixin& touch = *button;
    ZvTouchPoint point;
    point.x = 20;
    point.y = 20;
    point.primary = true;
    // The press goes straight to the button's touch handler, at the centre of the 40x40 button, so
    // no view or scene event is needed.
    touch.OnPress(point);
    clock.Advance(ZvButtWidget::kPressMs);
    Snap(scene, sheet, QRectF(0, 0, 40, 40), QRectF(350, 160, 40, 40));
    // The scene rectangle takes in the item's transformations, while size() is its plain geometry.
    // Printing both tells a button that is only drawn at another scale from one that was really
    // resized. It is read before the release, which could change it.
    const QRectF held = button->sceneBoundingRect();
    std::printf("button released 40x40, held %.1fx%.1f, geometry %dx%d\n", held.width(),
                held.height(), int(button->size().width()), int(button->size().height()));
    std::printf("button held %.1fx%.1f\n", held.width(), held.height());
    touch.OnRelease(point);
    clock.Advance(ZvButtWidget::kReleaseMs);
    delete button;

    // The toast with 11 and 12 characters.
    Label(sheet, 10, 276, QStringLiteral("toast: 11 and 12 characters"));
    // Nine letters, a space and one or two digits make 11 and 12 characters; the printed pixel
    // sizes show whether the font changes between these lengths.
    const QString texts[] = {QStringLiteral("EnglishUS 1"), QStringLiteral("EnglishUS 12")};
    int pixels[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        auto* toast = new ZorvoPanNotification();
        scene.addItem(toast);
        toast->ShowText(texts[i], QRectF(0, 0, 620, 70), QRectF(0, 0, 620, 70));
        // The toast's own time line is set to the moment directly; the lab clock is not used for
        // it.
        toast->GetTimeLine().setCurrentTime(ZorvoPanNotification::kFadeMs);
        pixels[i] = toast->GetFont().pixelSize();
        Snap(scene, sheet, QRectF(0, 0, 620, 70), QRectF(10, 284 + i * 76, 620, 70));
        delete toast;
    }
    std::printf("toast 11 chars %d px, 12 chars %d px\n", pixels[0], pixels[1]);

    // The figures are already printed by now, so a failed save loses the picture but not the
    // output, and shows in the exit status.
    if (!SaveSheet("effects", sheet, out)) {
        return 1;
    }
    PrintSheetWritten(sheet, out);
    return 0;
}

// Returns 2 for bad arguments and 1 when the work itself fails.
int RunEffectsCommand(const std::vector<std::string>& args) {
    QString out;
    if (!ReadPathOptions("effects", args, {{"--out", &out}})) {
        return 2;
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: zorvo-lab effects --out FILE.png\n");
        return 2;
    }
    // Fonts, painting and graphics widgets need an application object, so it is made before any of
    // them, but after the argument checks, which do without it.
    OffscreenApplication<QApplication> application;
    QTemporaryDir folder;  // the flash's configuration, never saved
    if (!folder.isValid()) {
        return Fail("cannot make a temporary folder");
    }
    return RunEffects(out, folder.filePath("config.txt"));
}

}  // namespace

ZORVO_TOOL_COMMAND("effects", "--out FILE.png",
                   "draw the toggle, warning and pan effects, the press button and the language "
                   "toast at moments of their animations into FILE.png and print their figures",
                   RunEffectsCommand);

}  // namespace zorvo
