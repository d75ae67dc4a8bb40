// zorvo-lab widgets: the widget base in a graphics scene (the default background, pixel and
// percent margins with their debug frames) grabbed to a PNG, the widgets' size hints, and the
// placement strategy's answers on a fixed 800 x 480 screen.

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "LabPanelContext.h"
#include "LabSheet.h"
#include "ToolCommand.h"
#include "ui/config/Config.h"
#include "ui/panel/LayoutContext.h"
#include "ui/panel/LayoutStrategy.h"
#include "ui/panel/PanelContext.h"
#include "ui/panel/Widget.h"

namespace zorvo {

namespace {

// Room for the row of widgets in RunWidgets: the last one spans 340 to 560 across and 20 to 130
// down, which leaves 20 pixels free at the right and the bottom.
constexpr int kSceneWidth = 580;
constexpr int kSceneHeight = 150;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;
constexpr int kScreenDpi = 100;
constexpr int kKeyboardArea = 1;
const QColor kSceneColor(0xE8, 0xE8, 0xE8);

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab widgets: %s\n", message.c_str());
    return 1;
}

// What the strategy asks of the application context: a configuration, a desktop layout context
// on the fixed screen, and the keyboard's rectangle as the anchor of the placements beside it.
class WidgetsContext : public LabPanelContext {
public:
    explicit WidgetsContext(const QString& configPath) : LabPanelContext(configPath) {
        layout = DesktopLayout(kScreenWidth, kScreenHeight, kScreenDpi);
    }
    // The area is ignored: the answer is whatever rectangle was stored last, so a caller sets
    // keyboard before it asks for a placement beside it.
    ZVRect GetKeyboardScreenRect(int /*area*/) override { return keyboard; }

    ZVRect keyboard;
};

// A widget whose hints can be read.
class LabWidget : public ZvWidget {
public:
    using ZvWidget::sizeHint;
};

// The order is left, right, top, bottom, the same as in the printed line. The last argument goes
// into mode: 0 for pixels, 1 for percentages, which need ResolveMargins to become pixels.
ZvMargins Margins(int left, int right, int top, int bottom, int percent) {
    ZvMargins margins;
    margins.left = left;
    margins.right = right;
    margins.top = top;
    margins.bottom = bottom;
    margins.mode = percent;
    return margins;
}

// The casts cut fractions off rather than round: 120.9 prints as 120.
std::string SizeText(const QSizeF& size) {
    return std::to_string(int(size.width())) + "x" + std::to_string(int(size.height()));
}

// Right and bottom are exclusive: {100, 100, 200, 200} reads as 100x100.
std::string RectText(const ZVRect& rect) {
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

void PrintPlacements(const QString& configPath) {
    RefPtr<WidgetsContext> context(new WidgetsContext(configPath));
    RefPtr<ZvLayoutStrategy> centred(
        new ZvLayoutStrategy(context, QSize(200, 101), ZvLayoutStrategy::kCentre, 0));
    // Across, 800 - 200 leaves 600, an even split. Down, 480 - 101 leaves 379, so the odd height
    // makes the printed top show which way a half is rounded.
    const ZVRect placed = centred->PlaceRect({0, 0, 0, 0});
    std::printf("place 0: %s on %dx%d at %d,%d\n", RectText(placed).c_str(), kScreenWidth,
                kScreenHeight, placed.left, placed.top);

    // Each anchor leaves room on different sides for the 50 x 50 rectangle. The first has 600
    // pixels free at its right; the second touches the right edge; the last two fill the width,
    // with 280 rows below the one and none above the other. The side is a label that is only
    // printed, not compared with the result.
    const struct {
        const char* side;
        ZVRect anchor;
    } anchors[] = {
        {"right", {100, 100, 200, 200}},
        {"flipped left", {700, 100, 800, 200}},
        {"flipped above", {0, 100, 800, 200}},
        {"flipped below", {0, 0, 800, 100}},
    };
    RefPtr<ZvLayoutStrategy> beside(
        new ZvLayoutStrategy(context, QSize(50, 50), ZvLayoutStrategy::kBeside, kKeyboardArea));
    for (const auto& row : anchors) {
        // Both strategies were made on this one context, so the new anchor must be in place before
        // PlaceRect runs.
        context->keyboard = row.anchor;
        const ZVRect rect = beside->PlaceRect({0, 0, 0, 0});
        std::printf("place 1: %s beside %s at %d,%d on %dx%d at %d,%d (%s)\n",
                    RectText(rect).c_str(), RectText(row.anchor).c_str(), row.anchor.left,
                    row.anchor.top, kScreenWidth, kScreenHeight, rect.left, rect.top, row.side);
    }
}

int RunWidgets(const QString& out, const QString& configPath) {
    QGraphicsScene scene(0, 0, kSceneWidth, kSceneHeight);
    // One callback serves all three widgets, each holding it through SetDrawCallback.
    const RefPtr<ZvWidget::DrawCallback> background(
        new FuncDispatchArg1<void, ZvWidget::DrawInfo&>(&ZvWidget::DrawDefaultBackground));

    struct Shown {
        const char* name;
        QPointF at;
        QSizeF size;
        ZvMargins margins;
        bool debugFrame;
    };
    const Shown shown[] = {
        {"background", {20, 20}, {120, 60}, Margins(0, 0, 0, 0, 0), false},
        {"pixel margins 10,20,6,12", {160, 20}, {160, 80}, Margins(10, 20, 6, 12, 0), true},
        {"10 % margins", {340, 20}, {220, 110}, Margins(10, 10, 10, 10, 1), true},
    };
    // Plain pointers: addItem hands each widget to the scene, which is declared earlier and so
    // outlives this list.
    std::vector<LabWidget*> widgets;
    for (const Shown& item : shown) {
        auto* widget = new LabWidget();
        widget->setPos(item.at);
        widget->resize(item.size);
        // Must precede ResolveMargins, which works on the margins set here. For the third widget,
        // 10 % of 220 x 110 is 22 at the sides and 11 at top and bottom.
        widget->SetMargins(item.margins);
        // Percentages resolve against the widget's own size, as a laid-out subclass does.
        widget->ResolveMargins(item.size.toSize());
        widget->SetDrawCallback(background);
        widget->SetDebugFrame(item.debugFrame);
        scene.addItem(widget);
        widgets.push_back(widget);
    }

    const QImage image = DrawScene(scene, QSize(kSceneWidth, kSceneHeight), kSceneColor);
    // A failed save ends the command before any of the lines below are printed.
    if (!SaveSheet("widgets", image, out)) {
        return 1;
    }

    // The picture's pixels count from the scene's top left corner, so positions are printed
    // relative to it; with the scene at 0,0 the first widget stays at 20,20.
    const QPointF origin = scene.sceneRect().topLeft();
    const QPointF at = widgets[0]->pos() - origin;
    std::printf("background %s at %d,%d\n", SizeText(widgets[0]->size()).c_str(), int(at.x()),
                int(at.y()));
    // Widgets were appended in the order of the table, so the same index finds the name in shown.
    for (size_t i = 0; i < widgets.size(); ++i) {
        const LabWidget& widget = *widgets[i];
        const ZvMargins* margins = widget.GetMargins();
        std::printf("widget %s: margins %d,%d,%d,%d minimum %s preferred %s maximum %s\n",
                    shown[i].name, margins->left, margins->right, margins->top, margins->bottom,
                    SizeText(widget.sizeHint(Qt::MinimumSize)).c_str(),
                    SizeText(widget.sizeHint(Qt::PreferredSize)).c_str(),
                    SizeText(widget.sizeHint(Qt::MaximumSize)).c_str());
    }
    PrintPlacements(configPath);
    PrintSheetWritten(image, out);
    return 0;
}

int RunWidgetsCommand(const std::vector<std::string>& args) {
    QString out;
    if (!ReadPathOptions("widgets", args, {{"--out", &out}})) {
        return 2;
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: zorvo-lab widgets --out FILE.png\n");
        return 2;
    }
    // Has to exist before the first widget is made and until the last is gone; RunWidgets destroys
    // its scene before it returns.
    OffscreenApplication<QApplication> application;
    QTemporaryDir folder;  // the strategy's configuration, never saved
    if (!folder.isValid()) {
        return Fail("cannot make a temporary folder");
    }
    // The folder is new and empty, so no such file exists yet, and the folder is removed when this
    // function returns.
    return RunWidgets(out, folder.filePath("config.txt"));
}

}  // namespace

ZORVO_TOOL_COMMAND("widgets", "--out FILE.png",
                   "draw the widget base's backgrounds, margins and debug frames in a scene into "
                   "FILE.png, print their size hints and the placement strategy's answers",
                   RunWidgetsCommand);

}  // namespace zorvo
