// zorvo-panel: the keyboard panel as the user sees it, made by an application context of its own
// over the real engine on a data folder: the top panel with the choice bar filled through the
// input-method face, the keyboard, the optional frame and wings, a key's glow bubble and a tip.
// The panel sits at the origin of an offscreen view of its size; the view's picture goes to a
// PNG and the parts' rectangles to stdout, in the PNG's pixels (the key bubble's in the keyboard's).
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <string>

#include "PanelAppContext.h"
#include "runtime/EngineServices.h"
#include "statemachine/EngineInterface.h"
#include "support/ui/AnimationClock.h"
#include "support/ui/EventLoop.h"
#include "support/ui/StringEditor.h"
#include "ui/bubbles/BubbleManager.h"
#include "ui/config/Config.h"
#include "ui/engine/Engine.h"
#include "ui/engine/Ime.h"
#include "ui/keyboard/KeyboardControl.h"
#include "ui/keyboard/KeyboardPanelWidget.h"
#include "ui/panel/WidgetAdapter.h"
#include "ui/panel/WingWidget.h"

namespace {

constexpr char kUsage[] =
    "usage: zorvo-panel --data DIR --user DIR --out FILE.png [--frame] [--wings] "
    "[--choices a,b,c] [--key-bubble C] [--tip TEXT]\n";

struct Options {
    QString data;
    QString user;
    QString out;
    bool frame = false;
    bool wings = false;
    QStringList choices{QStringLiteral("hello"), QStringLiteral("help"), QStringLiteral("hell")};
    // Null: no key bubble.
    QChar keyBubble;
    QString tip;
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
        } else if ((arg == "--data" || arg == "--user" || arg == "--out" || arg == "--choices" ||
                    arg == "--key-bubble" || arg == "--tip") &&
                   hasValue) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (value.isEmpty()) {
                return false;
            }
            // The engine reads its folders only by absolute paths: a relative one would leave it
            // without a keyboard.
            if (arg == "--data") {
                options.data = QDir(value).absolutePath();
            } else if (arg == "--user") {
                options.user = QDir(value).absolutePath();
            } else if (arg == "--out") {
                options.out = value;
            } else if (arg == "--key-bubble") {
                if (value.size() != 1) {
                    return false;
                }
                options.keyBubble = value.front();
            } else if (arg == "--tip") {
                options.tip = value;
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

// Lets the bar's fill, the layout and the effects run to their end: posted events, due timers
// and the animations on the clock, a few rounds, since one may start the next.
void Settle(zorvo::AnimationClock& clock) {
    for (int i = 0; i < 8; ++i) {
        zorvo::SpinPastPostedEvents();
        zorvo::SpinPastDueTimers();
        clock.Advance(1000);
    }
}

// The key of the character's bubble, shown as the keyboard control shows it for touch 0, and
// its line; false when the keyboard has no such key or no bubble could be shown.
bool ShowKeyBubble(PanelAppContext& context, KeyboardPanelWidget& panel, QChar character) {
    const int key = FindKeyForCharacter(static_cast<wchar_t>(character.unicode()));
    const RefPtr<ZvKeyboardControl> control = panel.GetKeyboardControl();
    if (key < 0 || key >= ZvKeyboardControl::kNoKey || !control) {
        return false;
    }
    const ZVRect rect = control->GetKeyBubbleRect(static_cast<uint8_t>(key));
    if (!control->ShowKeyBubble(static_cast<uint8_t>(key), 0)) {
        return false;
    }
    const ZvBubbleRef bubble = context.FindKeyBubble(key, 0);
    std::printf("key bubble %s %d,%d,%d,%d\n",
                qPrintable(bubble ? bubble->GetName() : ZvAppContext::MakeKeyBubbleName(key, 0)),
                rect.left, rect.top, rect.right, rect.bottom);
    return true;
}

// The tip as the engine asks for one that stays, and its lines; false when no tip bubble shows.
bool ShowTip(PanelAppContext& context, const QString& text) {
    context.ShowTip(text, 4);
    const int style = context.GetTipStyle();
    std::printf("tip style %d\n", style);
    ZvBubbleManager* const manager = context.GetTextBubbleManager();
    const ZvBubbleRef tip =
        manager ? manager->FindBubble(context.GetTipBubbleName()) : ZvBubbleRef();
    auto* widget = tip ? qobject_cast<QGraphicsWidget*>(tip->GetQObject()) : nullptr;
    if (style != ZvAppContext::kTipBubble || !widget) {
        return style != ZvAppContext::kTipBubble;
    }
    PrintRect("tip bubble", widget->geometry());
    return true;
}

int Run(const Options& options) {
    if (!QDir(options.data).exists(QStringLiteral("languages.lst"))) {
        std::fprintf(stderr, "zorvo-panel: no data folder at %s\n", qPrintable(options.data));
        return 1;
    }
    QDir().mkpath(options.user);
    QFontDatabase::addApplicationFont(QDir(options.data).filePath("DejaVuSans.ttf"));
    // The panel's animations move only on this clock: each settling runs them out.
    zorvo::AnimationClock clock;

    RefPtr<PanelAppContext> context(new PanelAppContext(options.data, options.user));
    context->SetConfigFileWaitInterval(0);
    // The handset's usual portrait screen; the keyboard's size follows from it.
    context->SetOrientationSetting(ZVOS::kPortrait);
    if (context->Init(true) != ZvAppContext::kOk || !context->GetEngine()) {
        std::fprintf(stderr, "zorvo-panel: the engine did not start on %s\n",
                     qPrintable(options.data));
        return 1;
    }
    int status = 0;
    context->GetEngine()->Show();
    context->UpdateEngineOrientation();
    // A text field that shows its text: the choice bar is wanted.
    context->SetEditor(ZvAppEditorRef(new zorvo::test::StringEditor()));
    // The frame and the wings as the settings ask for them, so that the settings' models that
    // refresh later agree with the picture.
    context->GetConfig()->SetBool(QStringLiteral("panel.show.frame"), options.frame);
    context->GetConfig()->SetBool(QStringLiteral("panel.show.wings"), options.wings);
    context->GetConfig()->Save();
    context->GetKeyboardControl(true);
    KeyboardPanelWidget* panel = context->GetKeyboardPanelWidget();
    if (!panel) {
        std::fprintf(stderr, "zorvo-panel: no keyboard panel was made\n");
        context->Shutdown();
        return 1;
    }
    const QSize keyboard = GetKeyboardLayoutSize();
    panel->GetKeyboardAdapter()->Resize(keyboard.width(), keyboard.height());
    panel->InvalidateLayout(true, true);

    ZvCandidateItems list;
    for (int i = 0; i < options.choices.size(); ++i) {
        list << Candidate(options.choices[i], i == 0 ? 1 : 0);
    }
    context->GetIme()->SetCandidateList(list, 0);
    Settle(clock);
    panel->ApplyPendingLayout();
    Settle(clock);

    const QSizeF size = panel->effectiveSizeHint(Qt::PreferredSize);
    panel->setGeometry(QRectF(QPointF(0, 0), size));
    const QSize pixels = size.toSize();
    std::printf("panel %dx%d\n", pixels.width(), pixels.height());
    PrintRect("top", panel->GetTopPanel()->geometry());
    PrintRect("keyboard", panel->GetKeyboardAdapter()->geometry());
    for (ZvWingWidget* wing : {panel->GetLeftWing(), panel->GetRightWing()}) {
        if (wing->isVisibleTo(panel)) {
            PrintRect("wing", wing->geometry());
        }
    }
    std::printf("frame %d\n", panel->IsFrameVisible() ? panel->GetFrameWidth() : 0);
    if (!options.keyBubble.isNull() && !ShowKeyBubble(*context, *panel, options.keyBubble)) {
        std::fprintf(stderr, "zorvo-panel: no key bubble for %s\n",
                     qPrintable(QString(options.keyBubble)));
        status = 1;
    }
    if (!options.tip.isEmpty() && !ShowTip(*context, options.tip)) {
        std::fprintf(stderr, "zorvo-panel: no tip bubble was shown\n");
        status = 1;
    }
    Settle(clock);

    QGraphicsView view(&context->Scene());
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSceneRect(QRectF(QPointF(0, 0), size));
    view.resize(pixels);
    Settle(clock);
    const QImage image = view.grab().toImage();
    if (status == 0 && !image.save(options.out, "PNG")) {
        std::fprintf(stderr, "zorvo-panel: cannot write %s\n", qPrintable(options.out));
        status = 1;
    }
    context->Shutdown();
    Settle(clock);
    context.Release();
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
