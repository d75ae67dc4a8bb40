// zorvo-panel: the keyboard panel as the user sees it, over the real engine on a data folder:
// the top panel with the choice bar filled and shown, the keyboard, the optional frame and wings.
// The panel sits at the origin of an offscreen view of its size; the view's picture goes to a
// PNG and the parts' rectangles to stdout, in the PNG's pixels.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/EngineServices.h"
#include "statemachine/EngineInterface.h"
#include "support/ui/EnginePanelContext.h"
#include "support/ui/EventLoop.h"
#include "support/ui/TestBridgeContext.h"
#include "support/ui/TestEngineContext.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/engine/Engine.h"
#include "ui/engine/Ime.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/panel/WingWidget.h"

namespace {

using zorvo::test::EnginePanelContext;
using zorvo::test::TestBridgeContext;
using zorvo::test::TestEngineContext;

constexpr char kUsage[] =
    "usage: zorvo-panel --data DIR --user DIR --out FILE.png [--frame] [--wings] "
    "[--choices a,b,c]\n";

struct Options {
    QString data;
    QString user;
    QString out;
    bool frame = false;
    bool wings = false;
    QStringList choices{QStringLiteral("hello"), QStringLiteral("help"), QStringLiteral("hell")};
};

// False on an unknown option, a missing value or a missing required path.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frame") {
            options.frame = true;
        } else if (arg == "--wings") {
            options.wings = true;
        } else if ((arg == "--data" || arg == "--user" || arg == "--out" || arg == "--choices") &&
                   hasValue) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (value.isEmpty()) {
                return false;
            }
            // The engine reads its folders only by absolute paths.
            if (arg == "--data") {
                options.data = QDir(value).absolutePath();
            } else if (arg == "--user") {
                options.user = QDir(value).absolutePath();
            } else if (arg == "--out") {
                options.out = value;
            } else {
                options.choices = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            }
        } else {
            return false;
        }
    }
    return !options.data.isEmpty() && !options.user.isEmpty() && !options.out.isEmpty();
}

RefPtr<ZvCandidateItem> Candidate(const QString& text, uint16_t kind) {
    uint8_t bytes[4] = {};
    std::memcpy(bytes, &kind, sizeof kind);
    return new ZvCandidateItem(text, bytes);
}

void PrintRect(const char* name, const QRectF& r) {
    std::printf("%s %d,%d %dx%d\n", name, int(r.x()), int(r.y()), int(r.width()),
                int(r.height()));
}

// Lets the bar's fill, the layout and the effects run to their end: posted events and due
// timers, a few rounds, since one may start the next.
void Settle() {
    for (int i = 0; i < 8; ++i) {
        zorvo::SpinPastPostedEvents();
        zorvo::SpinPastDueTimers();
    }
}

int Run(const Options& options) {
    if (!QDir(options.data).exists(QStringLiteral("languages.lst"))) {
        std::fprintf(stderr, "zorvo-panel: no data folder at %s\n", qPrintable(options.data));
        return 1;
    }
    QDir().mkpath(options.user);
    const int font =
        QFontDatabase::addApplicationFont(QDir(options.data).filePath("DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(font);
    const QString family = families.isEmpty() ? QString() : families.first();

    RefPtr<TestBridgeContext> bridge(
        new TestBridgeContext(options.data.toStdString(), options.user.toStdString()));
    bridge->Install();
    bridge->GetConfig()->SetFileWaitInterval(0);
    RefPtr<TestEngineContext> engineContext(new TestEngineContext(bridge->GetConfig()));
    RefPtr<ZvEngine> engine(new ZvEngine());
    int status = 0;
    if (engine->Start(engineContext.Get()) != IZvEngine::kStarted) {
        std::fprintf(stderr, "zorvo-panel: the engine did not start on %s\n",
                     qPrintable(options.data));
        status = 1;
    }
    if (status == 0) {
        engine->Show();
        // The handset's usual portrait screen; the keyboard's size follows from it.
        engine->SetOrientation(ZVOS::kPortrait);
        RefPtr<EnginePanelContext> context(new EnginePanelContext(bridge, engine.Get(), family));
        QGraphicsScene scene;
        auto* panel = new KeyboardPanelWidget(context.Get());
        scene.addItem(panel);
        panel->Setup();
        bridge->keyboardControl = panel->GetKeyboardControl();
        const QSize keyboard = GetKeyboardLayoutSize();
        panel->GetKeyboardAdapter()->Resize(keyboard.width(), keyboard.height());
        panel->SetFrameVisible(options.frame, false);
        panel->SetWingsVisible(options.wings, false);
        panel->InvalidateLayout(true, true);

        ZvCandidateItems list;
        for (int i = 0; i < options.choices.size(); ++i) {
            list << Candidate(options.choices[i], i == 0 ? 1 : 0);
        }
        if (ZvChoiceWidget* choice = panel->GetChoiceWidget()) {
            choice->SetItems(list);
        }
        panel->ShowChoiceBar(true, true);
        Settle();
        panel->ApplyPendingLayout();
        Settle();

        const QSizeF size = panel->effectiveSizeHint(Qt::PreferredSize);
        panel->setGeometry(QRectF(QPointF(0, 0), size));
        const QSize pixels = size.toSize();
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setSceneRect(QRectF(QPointF(0, 0), size));
        view.resize(pixels);
        Settle();
        const QImage image = view.grab().toImage();
        if (!image.save(options.out, "PNG")) {
            std::fprintf(stderr, "zorvo-panel: cannot write %s\n", qPrintable(options.out));
            status = 1;
        } else {
            std::printf("panel %dx%d\n", pixels.width(), pixels.height());
            PrintRect("top", panel->GetTopPanel()->geometry());
            PrintRect("keyboard", panel->GetKeyboardAdapter()->geometry());
            for (ZvWingWidget* wing : {panel->GetLeftWing(), panel->GetRightWing()}) {
                if (wing->isVisibleTo(panel)) {
                    PrintRect("wing", wing->geometry());
                }
            }
            std::printf("frame %d\n", panel->IsFrameVisible() ? panel->GetFrameWidth() : 0);
        }

        bridge->keyboardControl.Release();
        context->ClearKeyBubbles();
        panel->DestroyKeyboardControl();
        delete panel;
        Settle();
        context.Release();
    }
    engine->Stop();
    bridge->TearDown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return Run(options);
}
